#include "webview/host_bridge.h"

#include <gtest/gtest.h>

namespace {

TEST(HostBridgeTest, AnswersOnlyWhileThePageIsOnItsHomeOrigin) {
    int calls = 0;
    rr::HostObject host{{"ping"}, [&](const std::string&, const rr::json&) {
                            ++calls;
                            return rr::json("pong");
                        }};
    bool at_home = true;
    rr::HostBridge bridge(
        host, [&] { return at_home; }, nullptr);

    EXPECT_EQ(bridge.invoke(QStringLiteral("ping"), QStringLiteral("[]")),
              QStringLiteral("{\"value\":\"pong\"}"));
    at_home = false;
    EXPECT_EQ(bridge.invoke(QStringLiteral("ping"), QStringLiteral("[]")),
              QStringLiteral("{\"error\":\"the page is not on its own origin\"}"));
    EXPECT_EQ(calls, 1);
}

}  // namespace
