#include "shell/file_version.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace rr {

std::string FileVersion::text() const {
    if (!regular) return "none";
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%llx-%llx-%llx-%llx",
                  static_cast<unsigned long long>(modified), static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(file_number),
                  static_cast<unsigned long long>(volume));
    return buffer;
}

#ifdef _WIN32

FileVersion version_of(const std::filesystem::path& path) {
    // No access asked, only attributes; every sharing allowed, so a save can replace the file
    // while this handle is open.
    HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    return {true, info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
            static_cast<std::int64_t>(
                join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
            join(info.nFileSizeHigh, info.nFileSizeLow)};
}

#else

FileVersion version_of(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    return {
        true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
        static_cast<std::uint64_t>(status.st_size)};
}

#endif

}  // namespace rr
