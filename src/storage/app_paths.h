#pragma once

#include <filesystem>
#include <string>

namespace rr {

// The program's directories and resolved resource paths, computed once at start.
struct AppPaths {
    std::filesystem::path base_dir;       // holds the running executable
    std::filesystem::path bundle_dir;     // where the package keeps its resources (= base_dir)
    std::filesystem::path internal_dir;   // base_dir/_internal
    std::filesystem::path site_dir;       // internal_dir/roulette
    std::filesystem::path json_file;      // resource_path("velmoran.json")
    std::filesystem::path languages_dir;  // resource_path("languages")
    std::filesystem::path icon_file;      // resource_path("chip.ico")

    // Looks a resource up: the site directory, then the bundle directory, then
    // bundle/_internal/roulette; when it is nowhere, its place in the site directory.
    std::filesystem::path resource_path(const std::string& filename) const;
};

// Builds the value for a program whose executable lies in `base_dir`.
AppPaths make_app_paths(const std::filesystem::path& base_dir);

}  // namespace rr
