#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rr {

enum class ReadStatus { ok, missing, unreadable };

struct FileRead {
    ReadStatus status;
    std::string bytes;  // the whole content when status is ok
};

// Reads a whole file. A path where nothing exists is `missing`; one that exists but cannot be
// read now (a directory, no right to read, held by another process) is `unreadable`.
FileRead read_whole_file(const std::filesystem::path& path);

// Replaces the file's whole content so that a crash at any moment leaves either the old or the
// new content: the bytes go to a new file in the same folder, are flushed to disk, and the new
// file is renamed over the old one; then every SaveListener is told. Answers an error text on
// failure, nothing on success.
std::optional<std::string> write_whole_file_atomically(const std::filesystem::path& path,
                                                       const std::string& bytes);

// Renames a file that is about to be replaced to a fresh name beside it
// ("<name>.corrupt-<seconds>[-n]"); answers the new path, or nothing when it cannot be moved.
std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& path);

}  // namespace rr
