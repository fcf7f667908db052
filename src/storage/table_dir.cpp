#include "storage/table_dir.h"

#include <system_error>

#include "storage/environment.h"
#include "storage/safe_file.h"
#include "storage/site_layout.h"

namespace fs = std::filesystem;

namespace rr {

namespace {

Status create_folder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Status::io_error(folder, error.message());
    return {};
}

// Every dictionary of the site directory that `languages` lacks, copied into it.
Status add_missing_dictionaries(const fs::path& shipped, const fs::path& languages) {
    std::error_code error;
    for (fs::directory_iterator it(shipped, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() != kDictionaryExtension) continue;
        const fs::path target = languages / it->path().filename();
        std::error_code exists_error;
        if (fs::exists(fs::symlink_status(target, exists_error))) continue;
        Result<std::string> bytes = read_whole_file(it->path());
        if (!bytes.ok()) return bytes.status();
        Status written = write_whole_file_atomically(target, bytes.value());
        if (!written.ok()) return written;
    }
    return {};
}

}  // namespace

std::optional<fs::path> table_dir_setting() {
    return path_from_environment(kTableDirVariable);
}

Status prepare_table_dir(const AppPaths& paths) {
    if (paths.table_dir == paths.site_dir) return {};
    if (!paths.table_dir.is_absolute())
        return Status::invalid_argument("not a full path, with its drive");
    if (Status made = create_folder(paths.languages_dir); !made.ok()) return made;
    const fs::path probe = paths.table_dir / kWriteCheckFile;
    if (Status written = write_whole_file_atomically(probe, ""); !written.ok()) return written;
    std::error_code error;
    fs::remove(probe, error);
    return add_missing_dictionaries(paths.site_dir / kDictionariesFolder, paths.languages_dir);
}

}  // namespace rr
