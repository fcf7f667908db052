#include "storage/platform_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace rr::platform {

namespace {

Status errno_text(const fs::path& path, const char* what) {
    return Status::io_error(path, std::string(what) + ": " + std::strerror(errno));
}

struct Descriptor {
    int value;
    ~Descriptor() {
        if (value >= 0) ::close(value);
    }
};

// Writes all of `bytes` to the file at `path`, going on after a signal and after a short write.
Status write_all(int fd, const std::string& bytes, const fs::path& path, const char* what) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno_text(path, what);
        }
        done += static_cast<size_t>(written);
    }
    return {};
}

}  // namespace

Status sync_folder_of(const fs::path& path) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.value < 0) return errno_text(folder, "cannot open folder");
    if (::fsync(dir.value) != 0) return errno_text(folder, "cannot flush folder");
    return {};
}

Result<std::string> read_file(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return Status::not_found(path, "no such file");
    if (error || status.type() == fs::file_type::directory)
        return Status::io_error(path, "cannot read file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::io_error(path, "cannot read file");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Status::io_error(path, "cannot read file");
    return bytes;
}

Result<std::string> read_file_tail(const fs::path& path, std::size_t max_bytes) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.value < 0)
        return errno == ENOENT ? Status::not_found(path, "no such file")
                               : Status::io_error(path, "cannot read file");
    struct stat info {};
    if (::fstat(file.value, &info) != 0 || !S_ISREG(info.st_mode))
        return Status::io_error(path, "cannot read file");
    const auto total = static_cast<std::size_t>(info.st_size);
    const std::size_t start = total > max_bytes ? total - max_bytes : 0;
    std::string bytes(total - start, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(file.value, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(start + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Status::io_error(path, "cannot read file");
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

Status create_file_durably(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno_text(path, "cannot create temporary file");
    if (Status written = write_all(fd, bytes, path, "cannot write temporary file"); !written.ok()) {
        ::close(fd);
        return written;
    }
    if (::fsync(fd) != 0) {
        auto error = errno_text(path, "cannot flush temporary file");
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0) return errno_text(path, "cannot close temporary file");
    return {};
}

Status replace_file(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno_text(to, "cannot replace file");
    (void)sync_folder_of(to);
    return {};
}

Status move_file_aside(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno_text(from, "cannot move file aside");
    return {};
}

Status append_durably(const fs::path& path, const std::string& bytes) {
    Descriptor file{::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)};
    const bool created = file.value < 0 && errno == ENOENT;
    if (created) file.value = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file.value < 0) return errno_text(path, "cannot open journal file");
    if (Status written = write_all(file.value, bytes, path, "cannot write journal file");
        !written.ok())
        return written;
    if (::fdatasync(file.value) != 0) return errno_text(path, "cannot flush journal file");
    if (created) (void)sync_folder_of(path);
    return {};
}

}  // namespace rr::platform
