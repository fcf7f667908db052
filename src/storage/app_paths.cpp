#include "storage/app_paths.h"

#include <system_error>

#include "storage/utf8_path.h"

namespace fs = std::filesystem;

namespace rr {

namespace {

bool anything_at(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

fs::path AppPaths::resource_path(const std::string& filename) const {
    const fs::path name = path_from_utf8(filename);
    const fs::path first = site_dir / name;
    if (anything_at(first)) return first;
    const fs::path second = bundle_dir / name;
    if (anything_at(second)) return second;
    const fs::path third = bundle_dir / "_internal" / "roulette" / name;
    if (anything_at(third)) return third;
    return first;
}

AppPaths make_app_paths(const fs::path& base_dir, const std::optional<fs::path>& table_dir) {
    AppPaths paths;
    paths.base_dir = base_dir;
    paths.bundle_dir = base_dir;
    paths.internal_dir = base_dir / "_internal";
    paths.site_dir = paths.internal_dir / "roulette";
    paths.table_dir = table_dir.value_or(paths.site_dir);
    if (table_dir) {
        paths.json_file = *table_dir / "velmoran.json";
        paths.languages_dir = *table_dir / "languages";
    } else {
        paths.json_file = paths.resource_path("velmoran.json");
        paths.languages_dir = paths.resource_path("languages");
    }
    paths.icon_file = paths.resource_path("chip.ico");
    return paths;
}

bool is_table_file(const fs::path& below_site) {
    if (below_site.empty()) return false;
    const fs::path first = *below_site.begin();
    for (const char* name : {"velmoran.json", "launcher.html", "languages", "journal"})
        if (first == name) return true;
    return false;
}

}  // namespace rr
