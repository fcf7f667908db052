#include "shell/process_exit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/executable_dir.h"
#include "temp_dir.h"

namespace {

TEST(FatalError, PrintsTheMessageAndExitsOneWithoutADisplay) {
    TempDir dir;
    const auto out = dir.path() / "stdout";
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::freopen(out.c_str(), "w", stdout);
            rr::fatal_error(
                "\u0627\u06cc\u0646 \u0641\u0627\u06cc\u0644\u200c\u0647\u0627\nsecond");
        },
        testing::ExitedWithCode(1), "");
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "\u0627\u06cc\u0646 \u0641\u0627\u06cc\u0644\u200c\u0647\u0627\nsecond\n");
}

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
    EXPECT_TRUE(std::filesystem::is_regular_file(rr::executable_dir() / "shell_tests"));
}

}  // namespace
