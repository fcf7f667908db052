#include "storage/safe_file.h"

#include <atomic>
#include <chrono>
#include <system_error>

#include "storage/platform_files.h"
#include "storage/process_liveness.h"

namespace fs = std::filesystem;

namespace rr {

namespace {

std::atomic<unsigned> g_temp_counter{0};

fs::path temp_path_beside(const fs::path& path) {
    fs::path name = path.filename();
    name += ".tmp-" + std::to_string(own_process_id()) + "-" + std::to_string(++g_temp_counter);
    return path.parent_path() / name;
}

}  // namespace

Result<std::string> read_whole_file(const fs::path& path) {
    return platform::read_file(path);
}

Status write_whole_file_atomically(const fs::path& path, const std::string& bytes) {
    StagedFile staged(path, bytes);
    return staged.written().ok() ? staged.put_in_place() : staged.written();
}

StagedFile::StagedFile(fs::path path, const std::string& bytes)
    : path_(std::move(path)),
      temp_(temp_path_beside(path_)),
      written_(platform::create_file_durably(temp_, bytes)) {}

StagedFile::~StagedFile() {
    if (in_place_) return;
    std::error_code ignored;
    fs::remove(temp_, ignored);
}

Status StagedFile::put_in_place() {
    Status placed = platform::replace_file(temp_, path_);
    in_place_ = placed.ok();
    return placed;
}

Result<fs::path> keep_aside(const fs::path& path) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    for (int n = 0; n < 100; ++n) {
        std::string suffix = ".corrupt-" + std::to_string(seconds);
        if (n) suffix += '-' + std::to_string(n);
        fs::path name = path.filename();
        name += suffix;
        const fs::path target = path.parent_path() / name;
        std::error_code error;
        if (fs::exists(target, error) || error) continue;
        if (Status moved = platform::move_file_aside(path, target); !moved.ok()) return moved;
        return target;
    }
    return Status::io_error(path, "cannot move file aside: every free name is taken");
}

}  // namespace rr
