#include "storage/platform_files.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace rr::platform {

namespace {

Status last_error_text(const fs::path& path, const char* what) {
    return Status::io_error(path,
                            std::string(what) + ": " +
                                std::system_category().message(static_cast<int>(GetLastError())));
}

// Shares read, write and delete, like every other handle on a data file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Handle {
    HANDLE value;
    ~Handle() {
        if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
    }
};

bool read_at(HANDLE file, std::uint64_t offset, char* into, DWORD count, DWORD* got) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ReadFile(file, into, count, got, &at) || GetLastError() == ERROR_HANDLE_EOF;
}

// Windows refuses to rename over a file, or to rename a file away, while another handle has it
// open without delete sharing; the first also while any handle has it open at all (a reader of
// ours, a page being served, a virus scanner). Readers hold a file for moments only, so the
// rename is tried again at short intervals for up to two seconds. A failure names `named`.
Status move_file(const fs::path& from, const fs::path& to, DWORD flags, const fs::path& named,
                 const char* what) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH)) {
            return {};
        }
        const DWORD error = GetLastError();
        const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                          error == ERROR_LOCK_VIOLATION;
        if (!busy || std::chrono::steady_clock::now() >= give_up) {
            SetLastError(error);
            return last_error_text(named, what);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 100 ? 1 : 10));
    }
}

}  // namespace

Status sync_folder_of(const fs::path& path) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(L".");
    // A folder opens only with backup semantics, and flushes only through a handle that may write.
    Handle dir{CreateFileW(folder.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (dir.value == INVALID_HANDLE_VALUE) return last_error_text(folder, "cannot open folder");
    if (!FlushFileBuffers(dir.value)) return last_error_text(folder, "cannot flush folder");
    return {};
}

Result<std::string> read_file(const fs::path& path) {
    Handle file{CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (file.value == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return Status::not_found(path, "no such file");
        }
        return Status::io_error(path, "cannot read file");  // a folder, no right to read, locked
    }
    std::string bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.value, &size)) bytes.reserve(static_cast<size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.value, buffer, sizeof buffer, &got, nullptr)) {
            return Status::io_error(path, "cannot read file");
        }
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    return bytes;
}

Result<std::string> read_file_tail(const fs::path& path, std::size_t max_bytes) {
    Handle file{CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.value == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return Status::not_found(path, "no such file");
        return Status::io_error(path, "cannot read file");
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.value, &size)) return Status::io_error(path, "cannot read file");
    const auto total = static_cast<std::uint64_t>(size.QuadPart);
    const std::uint64_t start = total > max_bytes ? total - max_bytes : 0;
    std::string bytes(static_cast<std::size_t>(total - start), '\0');
    DWORD got = 0;
    if (!bytes.empty() &&
        !read_at(file.value, start, bytes.data(), static_cast<DWORD>(bytes.size()), &got))
        return Status::io_error(path, "cannot read file");
    bytes.resize(got);
    return bytes;
}

Status create_file_durably(const fs::path& path, const std::string& bytes) {
    Handle file{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.value == INVALID_HANDLE_VALUE)
        return last_error_text(path, "cannot create temporary file");
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.value, bytes.data() + done, chunk, &written, nullptr)) {
            return last_error_text(path, "cannot write temporary file");
        }
        done += written;
    }
    if (!FlushFileBuffers(file.value)) return last_error_text(path, "cannot flush temporary file");
    return {};
}

Status replace_file(const fs::path& from, const fs::path& to) {
    if (Status moved = move_file(from, to, MOVEFILE_REPLACE_EXISTING, to, "cannot replace file");
        !moved.ok())
        return moved;
    // The new file is in place; a flush that fails leaves it there, as on POSIX.
    (void)sync_folder_of(to);
    return {};
}

// Moves without replacing: a name that was taken meanwhile is an error.
Status move_file_aside(const fs::path& from, const fs::path& to) {
    return move_file(from, to, 0, from, "cannot move file aside");
}

Status append_durably(const fs::path& path, const std::string& bytes) {
    Handle file{CreateFileW(path.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.value == INVALID_HANDLE_VALUE)
        return last_error_text(path, "cannot open journal file");
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    DWORD written = 0;
    if (!WriteFile(file.value, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        return last_error_text(path, "cannot write journal file");
    if (!FlushFileBuffers(file.value)) return last_error_text(path, "cannot flush journal file");
    if (created) (void)sync_folder_of(path);
    return {};
}

}  // namespace rr::platform
