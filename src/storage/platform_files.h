#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "storage/status.h"

// The file operations whose form differs between POSIX and Windows, which the file code of this
// module (safe_file, append_file) builds on. platform_files_posix.cpp and
// platform_files_windows.cpp implement them; CMake compiles the one of the platform built for.
// On Windows every handle on a data file shares read, write and delete, so that a save can
// replace a file while it is being read.
namespace rr::platform {

// The whole file. A path where nothing exists answers not_found; one that exists but cannot be
// read now (a directory, no right to read, held by another process) answers an io_error.
Result<std::string> read_file(const std::filesystem::path& path);

// At most the last `max_bytes` bytes of a file, with the same answers as read_file.
Result<std::string> read_file_tail(const std::filesystem::path& path, std::size_t max_bytes);

// Makes a new file at `path`, which must not exist yet, with `bytes`, flushed to disk.
Status create_file_durably(const std::filesystem::path& path, const std::string& bytes);

// Flushes the names in the folder of `path` to disk: a rename into it, a file made there. On
// Windows through a handle on the folder opened for writing with backup semantics.
Status sync_folder_of(const std::filesystem::path& path);

// Renames `from` over `to`, durably (the new name flushed with its folder). Windows refuses while
// any handle holds `to` (a reader, a page being served, a virus scanner), so there the rename is
// tried again for up to two seconds.
Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to`, a name the caller found free, retrying on Windows as replace_file does.
Status move_file_aside(const std::filesystem::path& from, const std::filesystem::path& to);

// Appends `bytes` to the file, creating it when it is missing, and flushes them (and a new
// file's directory entry) to disk before answering.
Status append_durably(const std::filesystem::path& path, const std::string& bytes);

}  // namespace rr::platform
