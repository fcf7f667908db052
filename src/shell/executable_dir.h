#pragma once

#include <filesystem>

namespace rr {

// The directory that holds the running executable. Throws when the system cannot tell.
std::filesystem::path executable_dir();

}  // namespace rr
