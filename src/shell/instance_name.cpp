#include "shell/instance_name.h"

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <system_error>

#include "storage/site_layout.h"

namespace rr {

namespace {

// FNV-1a, 64 bits: enough to tell the site directories of one computer apart.
std::uint64_t fnv1a(const std::u8string& text) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char8_t c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

}  // namespace

std::string instance_name(const std::filesystem::path& site_dir, const std::string& user) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(site_dir, error);
    if (error) resolved = std::filesystem::absolute(site_dir).lexically_normal();
    std::filesystem::path::string_type native = resolved.native();
    while (native.size() > 1 && (native.back() == '/' || native.back() == '\\')) native.pop_back();
#ifdef _WIN32
    // Windows paths ignore case.
    for (auto& c : native) c = static_cast<wchar_t>(std::towlower(c));
#endif
    char hex[17];
    // The account and the folder, parted by a NUL, which neither holds.
    const std::u8string account(user.begin(), user.end());
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(
                      fnv1a(account + u8'\0' + std::filesystem::path(native).u8string())));
    return std::string("roulette-remote-") + hex;
}

std::filesystem::path instance_lock_file(const std::filesystem::path& site_dir) {
    return site_dir / kInstanceLockFile;
}

}  // namespace rr
