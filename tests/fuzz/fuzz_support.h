#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "temp_dir.h"
#include "text/json_text.h"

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

// Dates a file an hour back, as a file found at a start is: written long ago, not being written
// now, so that a load takes what it holds at once instead of waiting for it to settle.
inline void date_back(const std::filesystem::path& file) {
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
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

// Levels of nesting: 1 for a scalar and an empty container, one more than the deepest member or
// element (a member's name counting as a scalar) for any other container.
inline size_t nesting_levels(const rr::json& value) {
    if (!value.is_structured() || value.empty()) return 1;
    size_t deepest = 1;
    for (const auto& member : value) deepest = std::max(deepest, nesting_levels(member));
    return 1 + deepest;
}

// The input parsed by the JSON library itself, apart from the code under test: the object it
// holds, or nothing when it is no JSON object, nests deeper than the program accepts or holds a
// NUL byte (where the library by itself ends the input).
inline std::optional<rr::json> json_object_of(const std::string& input) {
    if (input.find('\0') != std::string::npos) return std::nullopt;
    rr::json value = rr::json::parse(input, nullptr, false);
    if (!value.is_object() || nesting_levels(value) > rr::kMaxJsonDepth) return std::nullopt;
    return value;
}
