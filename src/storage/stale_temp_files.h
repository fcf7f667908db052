#pragma once

#include <filesystem>

namespace rr {

// Removes from `folder` (not below it) the temporary files that write_whole_file_atomically
// leaves behind when its process ends between writing and renaming: regular files named
// "<name>.tmp-<process id>-<n>" whose process no longer runs. A file of a process that still runs,
// another instance of the program saving right now, is kept. Meant for the start, before this
// process saves anything: a file named with this process's own id is an old one. Never throws.
void remove_stale_temp_files(const std::filesystem::path& folder);

}  // namespace rr
