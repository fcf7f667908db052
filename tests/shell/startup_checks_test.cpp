#include "shell/startup_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The variable as a process started from this one (the web engine's) inherits it.
std::string environment_variable(const char* name) {
#ifdef _WIN32
    char value[256] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length < sizeof value ? std::string(value, length) : std::string();
#else
    const char* value = std::getenv(name);
    return value ? value : "";
#endif
}

TEST(MissingPages, NamesEachMissingPageInRequiredOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> present_in_site;
        std::vector<std::string> directories_in_site;
        std::vector<std::string> present_in_bundle;
        std::vector<std::string> missing;
    };
    const std::vector<Case> cases = {
        {"all present", {"user.html", "monitor.html", "edittranslate.html"}, {}, {}, {}},
        {"two missing", {"monitor.html"}, {}, {}, {"user.html", "edittranslate.html"}},
        {"none present", {}, {}, {}, {"user.html", "monitor.html", "edittranslate.html"}},
        {"directory named like a page",
         {"user.html", "edittranslate.html"},
         {"monitor.html"},
         {},
         {"monitor.html"}},
        {"found in the bundle directory",
         {"user.html", "monitor.html"},
         {},
         {"edittranslate.html"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const rr::AppPaths paths = rr::make_app_paths(dir.path());
        std::filesystem::create_directories(paths.site_dir);
        for (const auto& name : c.present_in_site) std::ofstream(paths.site_dir / name) << "x";
        for (const auto& name : c.directories_in_site) {
            std::filesystem::create_directory(paths.site_dir / name);
        }
        for (const auto& name : c.present_in_bundle) std::ofstream(paths.bundle_dir / name) << "x";
        EXPECT_EQ(rr::missing_pages(paths), c.missing);
    }
}

TEST(MissingPages, MessageLinesJoinedByLineFeed) {
    EXPECT_EQ(rr::missing_pages_message({"user.html", "edittranslate.html"},
                                        "/opt/rr/_internal/roulette"),
              "\u0627\u06cc\u0646 \u0641\u0627\u06cc\u0644\u200c\u0647\u0627 "
              "\u067e\u06cc\u062f\u0627 \u0646\u0634\u062f\u0646\u062f:\n"
              "user.html\nedittranslate.html\n\n"
              "\u0645\u0633\u06cc\u0631 \u0645\u0648\u0631\u062f "
              "\u0627\u0646\u062a\u0638\u0627\u0631:\n/opt/rr/_internal/roulette");
}

TEST(TableDirMessage, NamesTheFolderTheReasonAndTheSetting) {
    EXPECT_EQ(rr::table_dir_message("/srv/table 7", "Permission denied"),
              "\u062f\u0631 \u067e\u0648\u0634\u0647 "
              "\u0641\u0627\u06cc\u0644\u200c\u0647\u0627\u06cc \u0645\u06cc\u0632 "
              "\u0646\u0645\u06cc\u200c\u062a\u0648\u0627\u0646 \u0646\u0648\u0634\u062a:\n"
              "/srv/table 7\n\n"
              "The folder for the table's files cannot be written:\n/srv/table 7\n"
              "(Permission denied)\n\nROULETTE_REMOTE_TABLE_DIR names it.");
}

TEST(ProxyBypass, ReplacesAnyProxyExclusionWithLoopback) {
#ifdef _WIN32
    _putenv_s("NO_PROXY", "proxy.example");  // one variable: Windows names ignore case
#else
    setenv("NO_PROXY", "proxy.example", 1);
    unsetenv("no_proxy");
#endif
    rr::bypass_proxy_for_loopback();
    EXPECT_EQ(environment_variable("NO_PROXY"), "127.0.0.1,localhost");
    EXPECT_EQ(environment_variable("no_proxy"), "127.0.0.1,localhost");
}

}  // namespace
