#include "page_calls/host_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "page_calls/operation_table.h"

namespace rr {
namespace {

// An API object whose operation reads its own state, as every page API's do.
class CountingApi {
  public:
    HostObject host_object() const { return operations_.host_object(); }

  private:
    int calls_ = 0;
    const OperationTable operations_{{
        {"count", 0, 0, [this](const json&) { return json(++calls_); }},
    }};
};

TEST(HostObjectOwning, KeepsItsApiObjectAliveForAsLongAsItLives) {
    auto api = std::make_shared<CountingApi>();
    const std::weak_ptr<CountingApi> watched = api;
    std::optional<HostObject> host = host_object_owning(std::move(api));
    EXPECT_EQ(host->operations, std::vector<std::string>{"count"});
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(host->call("count", json::array()), json(1));
    EXPECT_EQ(host->call("count", json::array()), json(2));

    const HostObject copy = *host;
    host.reset();
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(copy.call("count", json::array()), json(3));
}

TEST(HostObjectOwning, LetsItsApiObjectGoWithTheLastCopy) {
    auto api = std::make_shared<CountingApi>();
    const std::weak_ptr<CountingApi> watched = api;
    { const HostObject host = host_object_owning(std::move(api)); }
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace rr
