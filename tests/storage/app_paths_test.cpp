#include "storage/app_paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "storage/utf8_path.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace rr {
namespace {

void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST(AppPaths, DirectoriesFollowTheExecutableFolder) {
    TempDir temp;
    const AppPaths paths = make_app_paths(temp.path());
    EXPECT_EQ(paths.bundle_dir, temp.path());
    EXPECT_EQ(paths.internal_dir, temp.path() / "_internal");
    EXPECT_EQ(paths.site_dir, temp.path() / "_internal" / "roulette");
    EXPECT_EQ(paths.json_file, paths.site_dir / "velmoran.json");
    EXPECT_EQ(paths.languages_dir, paths.site_dir / "languages");
    EXPECT_EQ(paths.icon_file, paths.site_dir / "chip.ico");
}

TEST(AppPaths, ResourceLookupTakesTheFirstPlaceWhereAnythingExists) {
    TempDir temp;
    const AppPaths paths = make_app_paths(temp.path());

    EXPECT_EQ(paths.resource_path("nowhere.txt"), paths.site_dir / "nowhere.txt");

    touch(temp.path() / "_internal" / "roulette" / "both.txt");
    touch(temp.path() / "both.txt");
    EXPECT_EQ(paths.resource_path("both.txt"), paths.site_dir / "both.txt");

    touch(temp.path() / "bundle-only.txt");
    EXPECT_EQ(paths.resource_path("bundle-only.txt"), temp.path() / "bundle-only.txt");

    fs::create_directories(temp.path() / "folder");
    EXPECT_EQ(paths.resource_path("folder"), temp.path() / "folder");
}

TEST(AppPaths, ResourcesAreResolvedOnceAtStart) {
    TempDir temp;
    touch(temp.path() / "chip.ico");
    const AppPaths paths = make_app_paths(temp.path());
    EXPECT_EQ(paths.icon_file, temp.path() / "chip.ico");
    fs::remove(temp.path() / "chip.ico");
    touch(paths.site_dir / "chip.ico");
    // The next start finds the icon where it is now.
    EXPECT_EQ(make_app_paths(temp.path()).icon_file, paths.site_dir / "chip.ico");
}

TEST(AppPaths, WorksInAFolderWithNonAsciiName) {
    TempDir temp;
    const fs::path base = temp.path() / path_from_utf8("رولت 日本 é");
    touch(base / "_internal" / "roulette" / "user.html");
    const AppPaths paths = make_app_paths(base);
    EXPECT_TRUE(fs::is_regular_file(paths.resource_path("user.html")));
    EXPECT_EQ(utf8_from_path(paths.site_dir.filename()), "roulette");
    EXPECT_NE(utf8_from_path(paths.base_dir).find("رولت 日本 é"), std::string::npos);
}

}  // namespace
}  // namespace rr
