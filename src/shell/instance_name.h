#pragma once

#include <filesystem>
#include <string>

#include "shell/current_user.h"

namespace rr {

// The name under which the program of a site directory listens for later starts: the same for
// every spelling of the directory (and, on Windows, every case of it), different for another
// directory and for another account (`user`, as current_user answers it), and short enough for
// a local socket path. Local socket and pipe names are one namespace for the whole computer; with
// the account in it, the program of another account on the same folder never holds this name.
std::string instance_name(const std::filesystem::path& site_dir,
                          const std::string& user = current_user());

// The lock file that marks a site directory as taken by a running program.
std::filesystem::path instance_lock_file(const std::filesystem::path& site_dir);

}  // namespace rr
