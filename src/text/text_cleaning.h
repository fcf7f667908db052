#pragma once

#include <string>

#include "text/json_text.h"

namespace rr {

enum class WhiteSpace {
    unicode,                // characters with the Unicode White_Space property
    unicode_and_separators  // those and U+001C..U+001F: the system's white space
};

// Removes white space of the given set at both ends of UTF-8 text. Zero-width characters such as
// U+200B, U+200C and U+FEFF are kept.
std::string trim_white_space(const std::string& text,
                             WhiteSpace set = WhiteSpace::unicode_and_separators);

// The textual form of a JSON value: a text as itself, a number in its shortest decimal form,
// anything else as compact JSON.
std::string text_form(const json& value);

// A value cleaned for storing: null gives "", anything else its textual form trimmed of white
// space.
std::string sanitize_string(const json& value);

}  // namespace rr
