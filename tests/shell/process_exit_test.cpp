#include "shell/process_exit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "shell/executable_dir.h"

namespace {

constexpr const char* kMessage =
    "\u0627\u06cc\u0646 \u0641\u0627\u06cc\u0644\u200c\u0647\u0627\nsecond";

// Stands in for the error box: tells standard error what it was asked to show.
void box_to_standard_error(const std::string& message, const std::string& caption) {
    const bool as_asked = message == kMessage && caption == "\u062e\u0637\u0627";
    std::fputs(as_asked ? "box: the message under its caption" : "box: something else", stderr);
}

// Sends standard output to a file, then ends as a start-up failure does, showing no box: on
// Windows the box is left out, since a box on a desktop waits for a click; on Linux there is no
// display to show one on.
[[noreturn]] void fatal_error_without_box_to(const std::filesystem::path& out) {
#ifdef _WIN32
    FILE* stream = nullptr;
    _wfreopen_s(&stream, out.c_str(), L"w", stdout);
    rr::fatal_error(kMessage, [](const std::string&, const std::string&) {});
#else
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::freopen(out.c_str(), "w", stdout);
    rr::fatal_error(kMessage);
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
    EXPECT_EXIT(fatal_error_without_box_to(out), testing::ExitedWithCode(1), "");
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::filesystem::remove(out);
    EXPECT_EQ(text.str(), std::string(kMessage) + "\n");
}

TEST(FatalError, ShowsTheMessageInTheBoxUnderItsCaption) {
    EXPECT_EXIT(rr::fatal_error(kMessage, box_to_standard_error), testing::ExitedWithCode(1),
                "box: the message under its caption");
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
