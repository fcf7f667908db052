#include "shell/process_exit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "shell/executable_dir.h"

namespace {

// Sends standard output to a file, and on Linux leaves no display to show a box on.
void without_display_to(const std::filesystem::path& out) {
#ifdef _WIN32
    _wfreopen(out.c_str(), L"w", stdout);
#else
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::freopen(out.c_str(), "w", stdout);
#endif
}

TEST(FatalError, PrintsTheMessageAndExitsOneWithoutADisplay) {
    // A name fixed for this test program: on Windows the dying statement runs in a new process
    // that starts this test again from its beginning, so a fresh temporary folder would differ
    // from the parent's.
    const auto out = std::filesystem::temp_directory_path() /
                     ("rr-fatal-error-" +
                      std::to_string(std::hash<std::filesystem::path::string_type>{}(
                          rr::executable_dir().native())) +
                      ".txt");
    EXPECT_EXIT(
        {
            without_display_to(out);
            rr::fatal_error(
                "\u0627\u06cc\u0646 \u0641\u0627\u06cc\u0644\u200c\u0647\u0627\nsecond");
        },
        testing::ExitedWithCode(1), "");
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::filesystem::remove(out);
    EXPECT_EQ(text.str(),
              "\u0627\u06cc\u0646 \u0641\u0627\u06cc\u0644\u200c\u0647\u0627\nsecond\n");
}

#ifndef _WIN32
TEST(FatalError, AnUnreachableDisplayIsNoCrash) {
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":987", 1);
            unsetenv("QT_QPA_PLATFORM");
            std::freopen("/dev/null", "w", stdout);
            rr::fatal_error("message");
        },
        testing::ExitedWithCode(1), "");
}
#endif

TEST(ForceExitProcess, ReturnsAtOnceThenEndsTheProcessWithZero) {
    EXPECT_EXIT(
        {
            rr::force_exit_process();
            std::fputs("returned", stderr);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "returned");
}

TEST(ExecutableDir, HoldsTheRunningProgram) {
#ifdef _WIN32
    EXPECT_TRUE(std::filesystem::is_regular_file(rr::executable_dir() / "shell_tests.exe"));
#else
    EXPECT_TRUE(std::filesystem::is_regular_file(rr::executable_dir() / "shell_tests"));
#endif
}

}  // namespace
