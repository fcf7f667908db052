#include "table/whole_number.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rr {
namespace {

TEST(WholeNumber, Converts) {
    const struct {
        json in;
        int64_t out;
    } cases[] = {
        {17, 17},
        {-3, -3},
        {2.9, 2},
        {-2.9, -2},
        {0.5, 0},
        {true, 1},
        {false, 0},
        {"2", 2},
        {" \t+007 \u3000", 7},
        {"-12", -12},
        {"\u06f1\u06f7", 17},  // Persian digits
        {"\u0661\u0662", 12},  // Arabic-Indic digits
        {"3\u06f6", 36},       // mixed with ASCII
        {"\uff13", 3},         // full-width digit
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {9223372036854775807ULL, 9223372036854775807LL},
    };
    for (const auto& c : cases) EXPECT_EQ(to_whole_number(c.in), c.out) << c.in.dump();
}

TEST(WholeNumber, RefusesWithAClearMessage) {
    const json refused[] = {
        nullptr,
        json::array(),
        json::object(),
        "",
        " ",
        "+",
        "2.9",
        "1_000",
        "1e3",
        "abc",
        "\x1c"
        "5",
        "٣-",
        "9223372036854775808",
        "-9223372036854775809",
        18446744073709551615ULL,
        1e19,
        -1e300,
    };
    for (const json& value : refused) {
        try {
            to_whole_number(value);
            ADD_FAILURE() << value.dump() << " converted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(value.dump()), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace rr
