#pragma once

#include <filesystem>
#include <optional>

#include "storage/app_paths.h"
#include "storage/status.h"

namespace rr {

// The environment variable with which IT names the folder for the table's files (velmoran.json,
// journal/, the dictionaries), a full path: for a program installed where its users may not
// write (Program Files), the files then live in a folder IT chooses. Unset, they live in the
// site directory. An environment variable rather than a registry policy: it is set per PC (or per
// user) by Group Policy, Intune or `setx /M` alike, and the program reads it the same way on
// every platform.
inline constexpr const char* kTableDirVariable = "ROULETTE_REMOTE_TABLE_DIR";

// The folder the variable names; nothing when it is not set or empty.
std::optional<std::filesystem::path> table_dir_setting();

// When the table's files live outside the site directory: makes their folder and its languages/
// folder, gives it each dictionary the site directory ships that it lacks (so that the
// translators' edits are made there and kept), and writes and removes a file there. Fails, with
// the reason, when the folder is not a full path or cannot be written.
Status prepare_table_dir(const AppPaths& paths);

}  // namespace rr
