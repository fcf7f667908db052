#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "launcher/keep_awake.h"

namespace {

TEST(KeepAwakeWindows, HoldsTheSystemAndTheScreensUntilReleased) {
    std::vector<std::uint32_t> calls;
    const auto keep_awake = rr::make_execution_state_keep_awake([&](std::uint32_t state) {
        calls.push_back(state);
        return std::uint32_t{ES_CONTINUOUS};
    });
    keep_awake->hold();
    keep_awake->release();
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{
                         ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED, ES_CONTINUOUS}));
}

// The system's: the thread's state, as the next call answers it, is the one held, then the plain
// continuous state once released.
TEST(KeepAwakeWindows, TheSystemOneSetsTheThreadsExecutionState) {
    const auto keep_awake = rr::make_system_keep_awake();
    keep_awake->hold();
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED),
              EXECUTION_STATE{ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED});
    keep_awake->release();
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), EXECUTION_STATE{ES_CONTINUOUS});
}

}  // namespace
