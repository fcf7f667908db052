#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace rr {

using json = nlohmann::ordered_json;

// Platform text line end used in every file the system writes.
#ifdef _WIN32
inline constexpr const char* kLineEnd = "\r\n";
#else
inline constexpr const char* kLineEnd = "\n";
#endif

// The one layout in which every JSON file is written: 2-space indentation, members in held order,
// non-ASCII raw, only quote, backslash and U+0000..U+001F escaped, platform line ends, no final
// line end. Throws nlohmann::json::type_error for text that is not valid UTF-8.
std::string to_json_text(const json& value);

// Deepest nesting of arrays and objects that parse_json_text accepts. Deeper values would
// exhaust the stack in the recursive writer and in copies; no file or reply of ours comes near it.
inline constexpr size_t kMaxJsonDepth = 512;

// Parses JSON text, skipping a leading UTF-8 byte-order mark. Throws nlohmann::json::parse_error,
// also for text nested deeper than kMaxJsonDepth and for text that holds a NUL byte.
json parse_json_text(const std::string& text);

}  // namespace rr
