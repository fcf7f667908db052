#include "page_calls/operation_table.h"

#include <gtest/gtest.h>

namespace rr {
namespace {

OperationTable echo_table() {
    return OperationTable({
        {"none", 0, 0, [](const json&) { return json("none"); }},
        {"one_or_two", 1, 1, [](const json& args) { return args; }},
    });
}

TEST(OperationTable, CallsByNameWithTheArgumentsGiven) {
    const OperationTable table = echo_table();
    EXPECT_EQ(table.host_object().operations, (std::vector<std::string>{"none", "one_or_two"}));
    EXPECT_EQ(table.call("none", json::array()), json("none"));
    EXPECT_EQ(table.call("one_or_two", json::array({1})), json::array({1}));
    EXPECT_EQ(table.call("one_or_two", json::array({1, nullptr})), json::array({1, nullptr}));
}

TEST(OperationTable, RefusesBadCallsWithClearMessages) {
    const OperationTable table = echo_table();
    const struct {
        const char* name;
        json args;
        const char* message;
    } cases[] = {
        {"missing", json::array(), "unknown operation: missing"},
        {"none", json::array({1}), "none() takes 0 arguments, 1 given"},
        {"one_or_two", json::array(), "one_or_two() takes 1 to 2 arguments, 0 given"},
        {"one_or_two", json::array({1, 2, 3}), "one_or_two() takes 1 to 2 arguments, 3 given"},
        {"none", json::object(), "none: arguments must be an array"},
    };
    for (const auto& c : cases) {
        try {
            table.call(c.name, c.args);
            ADD_FAILURE() << c.name << " did not throw";
        } catch (const CallError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace rr
