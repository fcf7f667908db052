#include "storage/table_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "storage/utf8_path.h"
#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace fs = std::filesystem;

namespace rr {
namespace {

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets the variable for this process as IT would for the program; empty unsets it.
void set_table_dir_variable(const fs::path& value) {
#ifdef _WIN32
    SetEnvironmentVariableW(L"ROULETTE_REMOTE_TABLE_DIR", value.empty() ? nullptr : value.c_str());
#else
    if (value.empty())
        unsetenv(kTableDirVariable);
    else
        setenv(kTableDirVariable, value.c_str(), 1);
#endif
}

TEST(TableDir, UnsetTheTablesFilesStayInTheSiteDirectory) {
    TempDir temp;
    const AppPaths paths = make_app_paths(temp.path(), std::nullopt);
    EXPECT_EQ(paths.table_dir, paths.site_dir);
    EXPECT_TRUE(prepare_table_dir(paths).ok());
    EXPECT_FALSE(fs::exists(paths.site_dir)) << "nothing is made in the site directory";
}

TEST(TableDir, NamedTheTablesFilesLiveThere) {
    TempDir temp;
    const fs::path table = temp.path() / path_from_utf8("رولت 日本 é") / "table";
    const AppPaths paths = make_app_paths(temp.path() / "program", table);
    EXPECT_EQ(paths.table_dir, table);
    EXPECT_EQ(paths.json_file, table / "velmoran.json");
    EXPECT_EQ(paths.languages_dir, table / "languages");
    EXPECT_EQ(paths.site_dir, temp.path() / "program" / "_internal" / "roulette");
}

// The first start makes the folder and gives it the shipped dictionaries; a later one keeps
// the dictionaries there as they are, edited or not, and adds only a missing one.
TEST(TableDir, PreparingGivesTheFolderTheDictionariesItLacks) {
    TempDir temp;
    const AppPaths paths =
        make_app_paths(temp.path() / "program", temp.path() / path_from_utf8("داده") / "table");
    const fs::path shipped = paths.site_dir / "languages";
    write(shipped / "persian.json", "{\"shipped\": 1}");
    write(shipped / "french.json", "{\"shipped\": 2}");

    ASSERT_TRUE(prepare_table_dir(paths).ok());
    EXPECT_EQ(read(paths.languages_dir / "persian.json"), "{\"shipped\": 1}");
    EXPECT_EQ(read(paths.languages_dir / "french.json"), "{\"shipped\": 2}");

    write(paths.languages_dir / "persian.json", "{\"edited\": true}");
    fs::remove(paths.languages_dir / "french.json");
    ASSERT_TRUE(prepare_table_dir(paths).ok());
    EXPECT_EQ(read(paths.languages_dir / "persian.json"), "{\"edited\": true}");
    EXPECT_EQ(read(paths.languages_dir / "french.json"), "{\"shipped\": 2}");

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(paths.table_dir))
        left.push_back(utf8_from_path(entry.path().filename()));
    EXPECT_EQ(left, std::vector<std::string>{"languages"}) << "only the dictionaries' folder";
}

TEST(TableDir, AFolderThatCannotBeWrittenOrIsNoFullPathFails) {
    TempDir temp;
    write(temp.path() / "a-file", "x");
    for (const fs::path& table :
         {temp.path() / "a-file" / "table", fs::path("relative") / "table"}) {
        SCOPED_TRACE(utf8_from_path(table));
        const Status ready = prepare_table_dir(make_app_paths(temp.path(), table));
        EXPECT_FALSE(ready.ok());
        EXPECT_FALSE(ready.message().empty());
    }
}

TEST(TableDir, TheSettingIsReadFromTheEnvironment) {
    TempDir temp;
    const fs::path table = temp.path() / path_from_utf8("میز ۷ 日本");
    set_table_dir_variable(table);
    EXPECT_EQ(table_dir_setting(), table);
    set_table_dir_variable({});
    EXPECT_FALSE(table_dir_setting().has_value());
}

TEST(TableDir, TheTablesFilesAmongTheSitesFiles) {
    struct Case {
        const char* below_site;
        bool table_file;
    };
    const Case cases[] = {
        {"velmoran.json", true},
        {"launcher.html", true},
        {"languages/persian.json", true},
        {"journal/2026-12-15.jsonl", true},
        {"user.html", false},
        {"js/velmoran.json", false},
        {"data/red-numbers.json", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_table_file(path_from_utf8(c.below_site)), c.table_file) << c.below_site;
}

}  // namespace
}  // namespace rr
