#pragma once

#include <span>

namespace rr {

// Fills `bytes` from the system's random source, fit for secrets: getrandom on POSIX,
// BCryptGenRandom on Windows (system_random_posix.cpp, system_random_windows.cpp). Throws
// std::runtime_error when the source fails.
void fill_from_system_random(std::span<unsigned char> bytes);

}  // namespace rr
