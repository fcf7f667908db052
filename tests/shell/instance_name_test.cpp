#include "shell/instance_name.h"

#include <gtest/gtest.h>

#include <vector>

#include "temp_dir.h"

namespace {

TEST(InstanceNameTest, OneNamePerSiteDirectory) {
    TempDir dir;
    const auto site = dir.path() / "roulette";
    const auto other = dir.path() / "other";
    std::filesystem::create_directories(site / "languages");
    std::filesystem::create_directories(other);
    std::vector<std::filesystem::path> spellings = {site / "", site / "." / "",
                                                    site / "languages" / "..",
                                                    dir.path() / "other" / ".." / "roulette"};
    // Windows builds of the standard library may not make links.
    std::error_code no_link;
    std::filesystem::create_directory_symlink(site, dir.path() / "link", no_link);
    if (!no_link) spellings.push_back(dir.path() / "link");

    const std::string name = rr::instance_name(site);
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.string());
        EXPECT_EQ(rr::instance_name(spelling), name);
    }
    EXPECT_NE(rr::instance_name(other), name);
    // Short and plain enough for a local socket or pipe name.
    EXPECT_TRUE(name.starts_with("roulette-remote-"));
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos);
}

}  // namespace
