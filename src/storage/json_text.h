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

// Parses JSON text, skipping a leading UTF-8 byte-order mark. Throws nlohmann::json::parse_error.
json parse_json_text(const std::string& text);

}  // namespace rr
