#pragma once

#include <string>
#include <string_view>

#include "text/json_text.h"

// A text written with LF line ends in the form the system writes it on this platform (CR LF on
// Windows). Only for texts whose line feeds are all line ends, like the JSON text form.
inline std::string with_platform_line_ends(std::string_view lf_text) {
    std::string text;
    for (const char c : lf_text) {
        if (c == '\n') {
            text += rr::kLineEnd;
        } else {
            text += c;
        }
    }
    return text;
}
