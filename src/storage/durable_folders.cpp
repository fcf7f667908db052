#include "storage/durable_folders.h"

#include <system_error>

#include "storage/platform_files.h"

namespace fs = std::filesystem;

namespace rr {

Status create_folders_durably(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return {};
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder) {
        if (Status made = create_folders_durably(parent); !made.ok()) return made;
    }
    // Another process may have made it meanwhile: then there is nothing of ours to flush.
    if (!fs::create_directory(folder, error)) {
        if (error) return Status::io_error(folder, error.message());
        return {};
    }
    (void)platform::sync_folder_of(folder);
    return {};
}

}  // namespace rr
