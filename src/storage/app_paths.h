#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rr {

// The program's directories and resolved resource paths, computed once at start. The names of
// the folders and files are in site_layout.h.
struct AppPaths {
    std::filesystem::path base_dir;       // holds the running executable
    std::filesystem::path internal_dir;   // base_dir/_internal
    std::filesystem::path bundle_dir;     // where the package keeps its resources: internal_dir
    std::filesystem::path site_dir;       // internal_dir/roulette
    std::filesystem::path json_file;      // resource_path("velmoran.json")
    std::filesystem::path languages_dir;  // resource_path("languages")
    std::filesystem::path icon_file;      // resource_path("chip.ico")
    // The table's files: velmoran.json, journal/, the dictionaries (languages/), and what the
    // program writes at start (launcher.html, its lock). The site directory, unless IT names
    // another folder (table_dir.h); json_file and languages_dir then lie in it.
    std::filesystem::path table_dir;

    // Looks a resource up: the site directory (_internal/roulette), then the bundle directory
    // (_internal), then bundle/_internal/roulette (a package nested in the bundle); when it is
    // nowhere, its place in the site directory.
    std::filesystem::path resource_path(const std::string& filename) const;
};

// Builds the value for a program whose executable lies in `base_dir`, with the table's files in
// `table_dir` when one is given.
AppPaths make_app_paths(const std::filesystem::path& base_dir,
                        const std::optional<std::filesystem::path>& table_dir = std::nullopt);

// Whether a path below the site, as the pages name it, is one of the table's files (the data
// file, launcher.html, a dictionary, a journal day), which live in table_dir.
bool is_table_file(const std::filesystem::path& below_site);

}  // namespace rr
