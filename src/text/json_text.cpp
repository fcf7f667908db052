#include "text/json_text.h"

namespace rr {

std::string to_json_text(const json& value) {
    std::string text = value.dump(2, ' ', false, json::error_handler_t::strict);
    // Decided when compiling, so that neither branch is a constant condition or dead code.
    if constexpr (std::string_view(kLineEnd) == "\n") {
        return text;
    } else {
        // Strings escape their own line feeds, so every raw LF left is a layout line break.
        std::string out;
        out.reserve(text.size() + text.size() / 16);
        for (char c : text) {
            if (c == '\n')
                out += kLineEnd;
            else
                out += c;
        }
        return out;
    }
}

json parse_json_text(const std::string& text) {
    // nlohmann takes a NUL byte for the end of the text, and would read "{}<NUL>anything" as {}.
    // No JSON text holds one: strings escape their control characters.
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        throw json::parse_error::create(101, nul + 1, "a NUL byte in JSON text", nullptr);
    // nlohmann skips a leading byte-order mark itself.
    // The callback sees the depth of the enclosing value, so the deepest accepted one is at
    // kMaxJsonDepth - 1.
    return json::parse(text, [](int depth, json::parse_event_t, json&) {
        if (static_cast<size_t>(depth) >= kMaxJsonDepth)
            throw json::parse_error::create(
                101, 0, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
        return true;
    });
}

}  // namespace rr
