#include "shell/instance_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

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

// Another account's program on the same folder listens under a name of its own, so neither can
// take the other's name first.
TEST(InstanceNameTest, OneNamePerAccount) {
    TempDir dir;
    const auto site = dir.path() / "roulette";
    std::filesystem::create_directories(site);
    const std::string user = rr::current_user();
#ifdef _WIN32
    EXPECT_TRUE(user.starts_with("S-1-")) << user;
#else
    EXPECT_EQ(user, std::to_string(getuid()));
#endif
    EXPECT_EQ(rr::instance_name(site), rr::instance_name(site, user));
    EXPECT_NE(rr::instance_name(site, "S-1-5-21-1-2-3-1001"),
              rr::instance_name(site, "S-1-5-21-1-2-3-1002"));
    EXPECT_NE(rr::instance_name(site, "1000"), rr::instance_name(site, "1001"));
    EXPECT_NE(rr::instance_name(site, user), rr::instance_name(site, ""));
}

}  // namespace
