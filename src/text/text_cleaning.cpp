#include "text/text_cleaning.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace rr {

namespace {

bool is_white_space(UChar32 c, WhiteSpace set) {
    if (set == WhiteSpace::unicode_and_separators && c >= 0x1C && c <= 0x1F) return true;
    return u_isUWhiteSpace(c);  // the White_Space property
}

}  // namespace

std::string trim_white_space(const std::string& text, WhiteSpace set) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());

    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !is_white_space(c, set)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !is_white_space(c, set)) break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

std::string text_form(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::string sanitize_string(const json& value) {
    if (value.is_null()) return "";
    return trim_white_space(text_form(value));
}

}  // namespace rr
