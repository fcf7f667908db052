/*
 * Checks how the program's folders and resource files are worked out from the folder of the
 * executable. Each test builds a small tree in a temporary folder, makes the paths and compares
 * them. Resource lookup depends on what exists at the time, so a test must create its files before
 * the call that should find them.
 */
#include "storage/app_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "storage/utf8_path.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

// Makes the parent folders too, so a test can name a file deep in a tree that does not exist yet.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// The temporary folder is empty, so the icon path here is the fallback: with no icon in any of the
// places, it points into the site directory.
TEST(AppPaths, DirectoriesFollowTheExecutableFolder) {
    TempDir temp;
    const AppPaths paths = make_app_paths(temp.path());
    EXPECT_EQ(paths.internal_dir, temp.path() / "_internal");
    EXPECT_EQ(paths.bundle_dir, temp.path() / "_internal");
    EXPECT_EQ(paths.site_dir, temp.path() / "_internal" / "roulette");
    EXPECT_EQ(paths.json_file, paths.site_dir / "velmoran.json");
    EXPECT_EQ(paths.languages_dir, paths.site_dir / "languages");
    EXPECT_EQ(paths.icon_file, paths.site_dir / "chip.ico");
}

// The three places, site directory, bundle directory and the site directory of a package nested
// in the bundle, are told apart: a resource is found in the first that holds anything by its
// name, and in the site directory when none does.
TEST(AppPaths, ResourceLookupTakesTheFirstPlaceWhereAnythingExists) {
    const fs::path site = fs::path("_internal") / "roulette";
    const fs::path bundle = "_internal";
    const fs::path nested = fs::path("_internal") / "_internal" / "roulette";
    struct Case {
        const char* name;
        std::vector<fs::path> holders;  // below the program folder
        fs::path found;
    };
    // Covers all eight combinations of three places that may each hold the file. For example, with
    // the file in bundle and nested but not in site, the bundle's copy is found.
    const std::vector<Case> cases = {
        {"nowhere", {}, site},
        {"site only", {site}, site},
        {"bundle only", {bundle}, bundle},
        {"nested only", {nested}, nested},
        {"site before bundle", {site, bundle}, site},
        {"site before nested", {site, nested}, site},
        {"bundle before nested", {bundle, nested}, bundle},
        {"all three", {site, bundle, nested}, site},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const AppPaths paths = make_app_paths(temp.path());
        for (const fs::path& holder : c.holders) touch(temp.path() / holder / "page.html");
        EXPECT_EQ(paths.resource_path("page.html"), temp.path() / c.found / "page.html");
    }

    TempDir temp;
    // A folder counts as found, as the lookup asks for anything of that name and not for a regular
    // file.
    fs::create_directories(temp.path() / "_internal" / "folder");
    EXPECT_EQ(make_app_paths(temp.path()).resource_path("folder"),
              temp.path() / "_internal" / "folder");
}

TEST(AppPaths, ResourcesAreResolvedOnceAtStart) {
    TempDir temp;
    touch(temp.path() / "_internal" / "chip.ico");
    const AppPaths paths = make_app_paths(temp.path());
    // The icon is found in the bundle directory, the second place, as the site directory has none
    // yet.
    EXPECT_EQ(paths.icon_file, temp.path() / "_internal" / "chip.ico");
    fs::remove(temp.path() / "_internal" / "chip.ico");
    // Only newly made paths see this move, because icon_file was filled in when paths was made.
    touch(paths.site_dir / "chip.ico");
    // The next start finds the icon where it is now.
    EXPECT_EQ(make_app_paths(temp.path()).icon_file, paths.site_dir / "chip.ico");
}

TEST(AppPaths, WorksInAFolderWithNonAsciiName) {
    TempDir temp;
    // The name is converted from UTF-8 explicitly, because on Windows a path made from a plain
    // char string is read in the system's code page.
    const fs::path base = temp.path() / path_from_utf8("رولت 日本 é");
    touch(base / "_internal" / "roulette" / "user.html");
    const AppPaths paths = make_app_paths(base);
    EXPECT_TRUE(fs::is_regular_file(paths.resource_path("user.html")));
    EXPECT_EQ(utf8_from_path(paths.site_dir.filename()), "roulette");
    EXPECT_NE(utf8_from_path(paths.base_dir).find("رولت 日本 é"), std::string::npos);
}

}  // namespace
}  // namespace rr
