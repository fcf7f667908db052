#include "text/json_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "line_ends.h"

namespace rr {
namespace {

// The golden file has LF line ends; a line feed in it is never inside a string (those are
// escaped), so it holds for every platform once its line ends are the platform's.
std::string read_golden(const char* name) {
    std::ifstream in(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
    return with_platform_line_ends(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

TEST(JsonText, WritesEveryEscapeClassAndLayoutByteForByte) {
    json value;
    value["text"] = "quote \" backslash \\ solidus / tab \t lf \n cr \r bs \b ff \f";
    value["controls"] = std::string("\x00\x01\x1f\x1b", 4);
    value["raw"] = "\x7f\u0080\u0085\u009f";
    value["non_ascii"] = "فایل\u200cها 日本語 \U0001F5D1\uFE0F";
    value["numbers"] = json::array({0, -42, 9223372036854775807LL, 2.5});
    value["empty_object"] = json::object();
    value["empty_array"] = json::array();
    value["nested"]["list"] = json::array({json{{"a", nullptr}, {"b", true}}, json::array()});

    const std::string expected = read_golden("text_form.json");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(to_json_text(value), expected);
}

TEST(JsonText, ParsesTheGoldenFileBackToTheSameText) {
    const std::string golden = read_golden("text_form.json");
    EXPECT_EQ(to_json_text(parse_json_text(golden)), golden);
}

TEST(JsonText, TopLevelEmptiesAndScalars) {
    EXPECT_EQ(to_json_text(json::object()), "{}");
    EXPECT_EQ(to_json_text(json::array()), "[]");
    EXPECT_EQ(to_json_text(json("x")), "\"x\"");
}

TEST(JsonText, ParseAcceptsByteOrderMarkAndKeepsLaterValueOfRepeatedMemberAtFirstPlace) {
    const json value = parse_json_text("\xEF\xBB\xBF{\"a\": 1, \"b\": 2, \"a\": 3}");
    EXPECT_EQ(value.dump(), R"({"a":3,"b":2})");
}

TEST(JsonText, RefusesWhatIsNotStrictJson) {
    using namespace std::string_literals;
    // The JSON library by itself ends the text at a NUL byte, and so would take the last two.
    for (const std::string& text : {"NaN"s, "{\"a\": \"\\ud800\"}"s, "{\"a\": \"\xff\"}"s, "[1,]"s,
                                    ""s, "{\"a\": 1}\0"s, "{\"a\": 1}\0 garbage"s}) {
        EXPECT_THROW(parse_json_text(text), json::parse_error) << text;
    }
}

TEST(JsonText, RefusesNestingBeyondTheLimit) {
    const auto nested = [](size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    EXPECT_NO_THROW(parse_json_text(nested(kMaxJsonDepth)));
    EXPECT_THROW(parse_json_text(nested(kMaxJsonDepth + 1)), json::parse_error);
    EXPECT_THROW(parse_json_text(nested(200000)), json::parse_error);
}

TEST(JsonText, RefusesToWriteInvalidUtf8) {
    EXPECT_THROW(to_json_text(json("\xff")), json::type_error);
}

}  // namespace
}  // namespace rr
