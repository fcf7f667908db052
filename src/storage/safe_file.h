#pragma once

#include <filesystem>
#include <string>

#include "storage/status.h"

namespace rr {

// Reads a whole file. A path where nothing exists answers not_found; one that exists but cannot
// be read now (a directory, no right to read, held by another process) answers an io_error.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// Replaces the file's whole content so that a crash at any moment leaves either the old or the
// new content: the bytes go to a new file in the same folder, are flushed to disk, and the new
// file is renamed over the old one. A failure answers an io_error with the reason.
Status write_whole_file_atomically(const std::filesystem::path& path, const std::string& bytes);

// The same write in its two steps, for a caller with work to do between them: the constructor
// writes the new content to a temporary file beside `path` and flushes it to disk (written()
// answers how that went); put_in_place() renames it over `path` and flushes the folder. A
// temporary file never put in place is removed when the object ends.
class StagedFile {
  public:
    StagedFile(std::filesystem::path path, const std::string& bytes);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const Status& written() const { return written_; }
    // Only after a successful write; answers an io_error with the reason when the rename fails.
    Status put_in_place();

  private:
    const std::filesystem::path path_;
    const std::filesystem::path temp_;
    Status written_;
    bool in_place_ = false;
};

// Renames a file that is about to be replaced to a fresh name beside it
// ("<name>.corrupt-<seconds>[-n]"); answers the new path, or an io_error when it cannot be moved.
Result<std::filesystem::path> keep_aside(const std::filesystem::path& path);

}  // namespace rr
