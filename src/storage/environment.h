#pragma once

#include <filesystem>
#include <optional>

// The platform's part of reading the environment (environment_posix.cpp,
// environment_windows.cpp; CMake compiles one).
namespace rr {

// The value of the environment variable `name` (ASCII) as a path, read wide on Windows so that
// any folder name survives; nothing when it is not set or empty.
std::optional<std::filesystem::path> path_from_environment(const char* name);

}  // namespace rr
