#include "table/whole_number.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "text/text_cleaning.h"

namespace rr {

namespace {

[[noreturn]] void refuse(const json& value) {
    throw std::invalid_argument("Not a whole number: " + value.dump());
}

[[noreturn]] void out_of_range(const json& value) {
    throw std::invalid_argument("Whole number out of range: " + value.dump());
}

int64_t from_text(const json& value) {
    const std::string text = trim_white_space(value.get<std::string>(), WhiteSpace::unicode);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t at = 0;
    bool negative = false;
    if (at < length && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        ++at;
    }
    if (at == length) refuse(value);
    // Accumulate as a negative magnitude so that the smallest 64-bit value fits.
    int64_t magnitude = 0;
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    while (at < length) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER) refuse(value);
        const int digit = u_charDigitValue(c);
        if (magnitude < (lowest + digit) / 10) out_of_range(value);
        magnitude = magnitude * 10 - digit;
    }
    if (negative) return magnitude;
    if (magnitude == lowest) out_of_range(value);
    return -magnitude;
}

}  // namespace

int64_t to_whole_number(const json& value) {
    switch (value.type()) {
        case json::value_t::number_integer:
            return value.get<int64_t>();
        case json::value_t::number_unsigned: {
            const auto number = value.get<uint64_t>();
            if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                out_of_range(value);
            return static_cast<int64_t>(number);
        }
        case json::value_t::number_float: {
            const double cut = std::trunc(value.get<double>());
            // 2^63 is exactly representable; anything at or beyond it does not fit.
            if (!(cut >= -9223372036854775808.0 && cut < 9223372036854775808.0))
                out_of_range(value);
            return static_cast<int64_t>(cut);
        }
        case json::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        case json::value_t::string:
            return from_text(value);
        default:
            refuse(value);
    }
}

}  // namespace rr
