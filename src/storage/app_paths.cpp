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

AppPaths make_app_paths(const fs::path& base_dir) {
    AppPaths paths;
    paths.base_dir = base_dir;
    paths.bundle_dir = base_dir;
    paths.internal_dir = base_dir / "_internal";
    paths.site_dir = paths.internal_dir / "roulette";
    paths.json_file = paths.resource_path("velmoran.json");
    paths.languages_dir = paths.resource_path("languages");
    paths.icon_file = paths.resource_path("chip.ico");
    return paths;
}

}  // namespace rr
