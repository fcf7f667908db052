#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "temp_dir.h"

// A folder for one fuzz target's files, made once per process. Every save flushes to disk, so
// the folder goes on a RAM-backed file system when there is one and TMPDIR names no other.
inline const std::filesystem::path& scratch_dir() {
    static const TempDir dir = [] {
        std::error_code error;
        if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", error))
            setenv("TMPDIR", "/dev/shm", 0);
        return TempDir();
    }();
    return dir.path();
}

// Removes everything inside `folder`, so that each input starts from the same state.
inline void empty_folder(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
}

inline std::string bytes_of(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A broken invariant: report it and abort, which libFuzzer records as a crash with its input.
inline void require(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}
