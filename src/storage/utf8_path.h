#pragma once

#include <filesystem>
#include <string>

namespace rr {

// Paths are held as std::filesystem::path (wide on Windows) and cross every other boundary as
// UTF-8 text, so a program folder with non-ASCII characters works everywhere.
inline std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_from_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace rr
