#include "storage/safe_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace rr {

namespace {

std::atomic<unsigned> g_temp_counter{0};

fs::path temp_path_beside(const fs::path& path) {
#ifdef _WIN32
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    fs::path name = path.filename();
    name += ".tmp-" + std::to_string(pid) + "-" + std::to_string(++g_temp_counter);
    return path.parent_path() / name;
}

#ifdef _WIN32

std::string last_error_text(const char* what) {
    return std::string(what) + ": " +
           std::system_category().message(static_cast<int>(GetLastError()));
}

std::optional<std::string> write_and_flush(const fs::path& temp, const std::string& bytes) {
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error_text("cannot create temporary file");
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
            auto error = last_error_text("cannot write temporary file");
            CloseHandle(file);
            return error;
        }
        done += written;
    }
    if (!FlushFileBuffers(file)) {
        auto error = last_error_text("cannot flush temporary file");
        CloseHandle(file);
        return error;
    }
    CloseHandle(file);
    return std::nullopt;
}

// A reader that holds the target open makes the replace fail for a moment; retry briefly.
std::optional<std::string> replace_file(const fs::path& temp, const fs::path& path) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(temp.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return std::nullopt;
        const DWORD error = GetLastError();
        const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                          error == ERROR_LOCK_VIOLATION;
        if (!busy || attempt >= 40) return last_error_text("cannot replace file");
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

#else

std::string errno_text(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

std::optional<std::string> write_and_flush(const fs::path& temp, const std::string& bytes) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno_text("cannot create temporary file");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            auto error = errno_text("cannot write temporary file");
            ::close(fd);
            return error;
        }
        done += static_cast<size_t>(written);
    }
    if (::fsync(fd) != 0) {
        auto error = errno_text("cannot flush temporary file");
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0) return errno_text("cannot close temporary file");
    return std::nullopt;
}

std::optional<std::string> replace_file(const fs::path& temp, const fs::path& path) {
    if (::rename(temp.c_str(), path.c_str()) != 0) return errno_text("cannot replace file");
    // Make the rename itself durable.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

#endif

}  // namespace

FileRead read_whole_file(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return {ReadStatus::missing, {}};
    if (error || status.type() == fs::file_type::directory) return {ReadStatus::unreadable, {}};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {ReadStatus::unreadable, {}};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {ReadStatus::unreadable, {}};
    return {ReadStatus::ok, std::move(bytes)};
}

std::optional<std::string> write_whole_file_atomically(const fs::path& path,
                                                       const std::string& bytes) {
    const fs::path temp = temp_path_beside(path);
    auto error = write_and_flush(temp, bytes);
    if (!error) error = replace_file(temp, path);
    if (error) {
        std::error_code ignored;
        fs::remove(temp, ignored);
    }
    return error;
}

std::optional<fs::path> keep_aside(const fs::path& path) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    for (int n = 0; n < 100; ++n) {
        fs::path name = path.filename();
        name += ".corrupt-" + std::to_string(seconds) + (n ? "-" + std::to_string(n) : "");
        const fs::path target = path.parent_path() / name;
        std::error_code error;
        if (fs::exists(target, error) || error) continue;
        fs::rename(path, target, error);
        if (!error) return target;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace rr
