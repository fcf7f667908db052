#include "site_state/site.h"

#include <system_error>

#include "storage/site_layout.h"

namespace fs = std::filesystem;

namespace rr {

Site::Site(AppPaths paths)
    : paths_(std::move(paths)),
      table_file_(paths_.json_file, listeners_),
      journal_(journal_folder_of(paths_.json_file), listeners_) {}

Mutex& Site::dictionary_lock(const fs::path& file) {
    std::error_code error;
    fs::path key = fs::absolute(file, error);
    if (error) key = file;
    key = key.lexically_normal();

    const MutexLock guard(dictionary_locks_mutex_);
    std::unique_ptr<Mutex>& lock = dictionary_locks_[key];
    if (!lock) lock = std::make_unique<Mutex>();
    return *lock;
}

}  // namespace rr
