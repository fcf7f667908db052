#include "storage/app_paths.h"

#include <system_error>

#include "storage/site_layout.h"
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
    const fs::path third = bundle_dir / kInternalFolder / kSiteFolder / name;
    if (anything_at(third)) return third;
    return first;
}

AppPaths make_app_paths(const fs::path& base_dir, const std::optional<fs::path>& table_dir) {
    AppPaths paths;
    paths.base_dir = base_dir;
    paths.internal_dir = base_dir / kInternalFolder;
    paths.bundle_dir = paths.internal_dir;
    paths.site_dir = paths.internal_dir / kSiteFolder;
    paths.table_dir = table_dir.value_or(paths.site_dir);
    if (table_dir) {
        paths.json_file = *table_dir / kTableFile;
        paths.languages_dir = *table_dir / kDictionariesFolder;
    } else {
        paths.json_file = paths.resource_path(kTableFile);
        paths.languages_dir = paths.resource_path(kDictionariesFolder);
    }
    paths.icon_file = paths.resource_path(kIconFile);
    return paths;
}

bool is_table_file(const fs::path& below_site) {
    if (below_site.empty()) return false;
    const fs::path first = *below_site.begin();
    for (const char* name : {kTableFile, kLauncherPage, kDictionariesFolder, kJournalFolder})
        if (first == name) return true;
    return false;
}

}  // namespace rr
