#include "page_server/served_paths.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "storage/site_layout.h"
#include "storage/utf8_path.h"

namespace rr {

namespace {

constexpr std::array<std::string_view, 6> kTopLevelFiles = {
    kConsolePage, kDisplayPage, kEditorPage, kLauncherPage, kIconFile, kTableFile};

struct Folder {
    std::string_view name;
    std::array<std::string_view, 2> extensions;  // "" for none
};

constexpr std::array<Folder, 6> kFolders = {{
    {kScriptsFolder, {".mjs", ".js"}},
    {kStylesFolder, {".css", ""}},
    {kDataFolder, {".json", ""}},
    {kDictionariesFolder, {kDictionaryExtension, ""}},
    {kJournalFolder, {kJournalDayExtension, ""}},
    {kFontsFolder, {".woff2", ""}},
}};

std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return upper;
}

// Whether Windows would open a device for this name, whatever follows its first dot: CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, and COM or LPT with a digit (superscript 1 to 3 included).
bool is_windows_device_name(std::string_view segment) {
    std::string_view stem = segment.substr(0, segment.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    const std::string name = upper_ascii(stem);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (name == device) return true;
    if (name.starts_with("COM") || name.starts_with("LPT")) {
        const std::string_view digit = std::string_view(name).substr(3);
        for (const char* port :
             {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\u00b9", "\u00b2", "\u00b3"})
            if (digit == port) return true;
    }
    return false;
}

// Whether the path is UTF-8 throughout: only such a path can be turned into a file name (on
// Windows the conversion to UTF-16 throws for any other).
bool is_utf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    if (text.size() != static_cast<size_t>(length)) return false;
    for (int32_t next = 0; next < length;) {
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0) return false;
    }
    return true;
}

// Whether the path holds a character that no file name on Windows may hold: the controls and
// "<>:"|?*\ (the slash separates names). No site file has one.
bool has_character_no_file_name_holds(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) {
        return c < 0x20 ||
               std::string_view("<>:\"|?*\\").find(static_cast<char>(c)) != std::string_view::npos;
    });
}

bool ends_with_any(std::string_view name, std::string_view ending) {
    return !ending.empty() && name.size() > ending.size() && name.ends_with(ending);
}

bool is_page_file(const std::vector<std::string>& segments) {
    if (segments.size() == 1)
        return std::find(kTopLevelFiles.begin(), kTopLevelFiles.end(), segments[0]) !=
               kTopLevelFiles.end();
    if (segments.size() != 2) return false;
    for (const Folder& folder : kFolders) {
        if (segments[0] != folder.name) continue;
        return std::any_of(
            folder.extensions.begin(), folder.extensions.end(),
            [&](std::string_view ending) { return ends_with_any(segments[1], ending); });
    }
    return false;
}

}  // namespace

std::optional<std::filesystem::path> served_site_path(const std::string& request_path) {
    if (request_path.empty() || request_path.front() != '/') return std::nullopt;
    if (!is_utf8(request_path) || has_character_no_file_name_holds(request_path))
        return std::nullopt;
    std::vector<std::string> segments;
    size_t start = 1;
    while (start <= request_path.size()) {
        size_t end = request_path.find('/', start);
        if (end == std::string::npos) end = request_path.size();
        std::string segment = request_path.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == ".." || segment.back() == '.' || segment.back() == ' ' ||
            is_windows_device_name(segment))
            return std::nullopt;
        segments.push_back(std::move(segment));
    }
    if (!is_page_file(segments)) return std::nullopt;
    std::filesystem::path relative;
    for (const std::string& segment : segments) relative /= path_from_utf8(segment);
    return relative;
}

}  // namespace rr
