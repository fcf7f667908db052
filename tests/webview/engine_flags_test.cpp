#include "webview/engine_flags.h"

#include <gtest/gtest.h>

#include <string>

namespace rr {
namespace {

TEST(EngineFlags, ProcessPerSiteJoinsWhatTheEnvironmentSet) {
    struct Case {
        std::string set;
        std::string expected;
    };
    const Case cases[] = {
        {"", "--process-per-site"},
        {"--disable-gpu", "--disable-gpu --process-per-site"},
        {"--disable-gpu --lang=fa ", "--disable-gpu --lang=fa --process-per-site"},
        {"--process-per-site", "--process-per-site"},
        {"--disable-gpu  --process-per-site", "--disable-gpu  --process-per-site"},
        // Another switch that merely begins alike is not it.
        {"--process-per-site-x", "--process-per-site-x --process-per-site"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine_flags_with_process_per_site(c.set), c.expected) << "set: " << c.set;
}

}  // namespace
}  // namespace rr
