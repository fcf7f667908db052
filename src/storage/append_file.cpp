#include "storage/append_file.h"

#include "storage/platform_files.h"

namespace fs = std::filesystem;

namespace rr {

Status append_line_durably(const fs::path& path, const std::string& line) {
    // A last line without its end was cut by a crash: end it, so the new line stands alone.
    const Result<std::string> last = platform::read_file_tail(path, 1);
    if (last.status().code() == Status::Code::io_error)
        return Status::io_error(path, "cannot read journal file");
    const bool cut = last.ok() && !last.value().empty() && last.value() != "\n";
    std::string bytes = cut ? "\n" : "";
    bytes += line;
    bytes += '\n';
    return platform::append_durably(path, bytes);
}

Result<std::string> read_file_tail(const fs::path& path, std::size_t max_bytes) {
    return platform::read_file_tail(path, max_bytes);
}

}  // namespace rr
