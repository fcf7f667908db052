#include "text/text_cleaning.h"

#include <gtest/gtest.h>

namespace rr {
namespace {

TEST(TextCleaning, TrimsUnicodeWhiteSpaceAndSeparatorsButNotZeroWidthCharacters) {
    const struct {
        std::string in;
        std::string system;   // White_Space and U+001C..U+001F
        std::string unicode;  // White_Space only
    } cases[] = {
        {"  a b  ", "a b", "a b"},
        {"\t\n\v\f\r a", "a", "a"},
        {"\u00a0\u2003\u3000x\u2028\u0085", "x", "x"},
        {"\x1c\x1dx\x1e\x1f", "x", "\x1c\x1dx\x1e\x1f"},
        {"\u200bx\u200c", "\u200bx\u200c", "\u200bx\u200c"},
        {"\ufeffx", "\ufeffx", "\ufeffx"},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_white_space(c.in), c.system) << c.in;
        EXPECT_EQ(trim_white_space(c.in, WhiteSpace::unicode), c.unicode) << c.in;
    }
}

TEST(TextCleaning, SanitizeGivesTrimmedTextualForm) {
    EXPECT_EQ(sanitize_string(nullptr), "");
    EXPECT_EQ(sanitize_string(" 50,000 "), "50,000");
    EXPECT_EQ(sanitize_string(50000), "50000");
    EXPECT_EQ(sanitize_string(2.5), "2.5");
    EXPECT_EQ(sanitize_string(0.1), "0.1");
    EXPECT_EQ(sanitize_string(true), "true");
    EXPECT_EQ(sanitize_string(json::array({1, "a"})), "[1,\"a\"]");
}

}  // namespace
}  // namespace rr
