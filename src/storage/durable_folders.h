#pragma once

#include <filesystem>

#include "storage/status.h"

namespace rr {

// Makes `folder` and every missing folder above it, each one's name flushed to disk in its
// parent, so that a power cut cannot take a new folder away with the files later flushed into
// it. A folder already there is left as it is. A failure to make one answers an io_error with
// the reason; a flush the file system refuses is let go, as after a rename.
Status create_folders_durably(const std::filesystem::path& folder);

}  // namespace rr
