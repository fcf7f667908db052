#include "webview/engine_flags.h"

#include <gtest/gtest.h>

#include <string>

namespace rr {
namespace {

TEST(EngineFlags, TheProgramsSwitchesJoinWhatTheEnvironmentSet) {
    struct Case {
        std::string set;
        bool sandbox_off;
        std::string expected;
    };
    const Case cases[] = {
        {"", false, "--process-per-site"},
        {"--disable-gpu", false, "--disable-gpu --process-per-site"},
        {"--disable-gpu --lang=fa ", false, "--disable-gpu --lang=fa --process-per-site"},
        {"--process-per-site", false, "--process-per-site"},
        {"--disable-gpu  --process-per-site", false, "--disable-gpu  --process-per-site"},
        // Another switch that merely begins alike is not it.
        {"--process-per-site-x", false, "--process-per-site-x --process-per-site"},
        // Without the sandbox, renderers start without a zygote.
        {"", true, "--process-per-site --no-zygote"},
        {"--no-sandbox", false, "--no-sandbox --process-per-site --no-zygote"},
        {"--no-zygote --process-per-site", true, "--no-zygote --process-per-site"},
        {"--no-sandbox-x", false, "--no-sandbox-x --process-per-site"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine_flags(c.set, c.sandbox_off), c.expected)
            << "set: " << c.set << ", sandbox off: " << c.sandbox_off;
    }
}

}  // namespace
}  // namespace rr
