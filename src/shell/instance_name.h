#pragma once

#include <filesystem>
#include <string>

namespace rr {

// The name under which the program of a site directory listens for later starts: the same for
// every spelling of the directory (and, on Windows, every case of it), different for another
// directory, and short enough for a local socket path.
std::string instance_name(const std::filesystem::path& site_dir);

// The lock file that marks a site directory as taken by a running program.
std::filesystem::path instance_lock_file(const std::filesystem::path& site_dir);

}  // namespace rr
