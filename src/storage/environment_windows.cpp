#include "storage/environment.h"

#include <windows.h>

#include <string>

namespace rr {

std::optional<std::filesystem::path> path_from_environment(const char* name) {
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        if (length == 0) return std::nullopt;  // not set, or empty
        if (length < value.size()) {
            value.resize(length);
            return std::filesystem::path(value);
        }
        value.resize(length);  // the size it needs, its final NUL included
    }
}

}  // namespace rr
