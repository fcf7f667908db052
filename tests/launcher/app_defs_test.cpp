/*
 * Checks the table of page kinds and the host object chosen for a page. The first test compares
 * rr::kAppDefs with a written-out copy by position, so a reordered entry fails like an altered
 * one. The second uses factories that write their own name and the screen index into the
 * operations, which shows what host_for picked and passed on.
 */
#include "launcher/app_defs.h"

#include <gtest/gtest.h>

namespace {

TEST(AppDefs, PageKindsTitlesPagesSizesAndApis) {
    struct Expected {
        const char* kind;
        const char* title;
        const char* page;
        int width;
        int height;
        rr::PageApi api;
        bool saves_files;
    };
    const std::vector<Expected> expected = {
        {"edittranslate", "Translation Editor", "edittranslate.html", 1280, 800,
         rr::PageApi::editor, false},
        {"monitor", "Monitor", "monitor.html", 1280, 720, rr::PageApi::none, false},
        {"user", "admin", "user.html", 1280, 720, rr::PageApi::console, true},
    };
    // Ends the test on unequal lengths, because the loop below indexes both tables up to the size
    // of kAppDefs.
    ASSERT_EQ(rr::kAppDefs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const rr::AppDef& def = rr::kAppDefs[i];
        SCOPED_TRACE(def.kind);
        EXPECT_EQ(def.kind, expected[i].kind);
        EXPECT_EQ(def.title, expected[i].title);
        EXPECT_EQ(def.page, expected[i].page);
        EXPECT_EQ(def.width, expected[i].width);
        EXPECT_EQ(def.height, expected[i].height);
        EXPECT_EQ(def.api, expected[i].api);
        EXPECT_EQ(def.saves_files, expected[i].saves_files);
    }
}

TEST(AppDefs, EachApiComesFromItsOwnFactoryForTheWindowsScreen) {
    const auto factory = [](std::string name) {
        // Copies name, since the returned function outlives the parameter; called with 1, the
        // "console" one yields the operation "console 1".
        return [name](int screen_index) {
            return rr::HostObject{{name + " " + std::to_string(screen_index)}, {}};
        };
    };
    const rr::PageApis apis{factory("console"), factory("editor")};
    struct Case {
        rr::PageApi api;
        int screen;
        std::optional<std::string> made;
    };
    const Case cases[] = {{rr::PageApi::console, 1, "console 1"},
                          {rr::PageApi::editor, 0, "editor 0"},
                          {rr::PageApi::none, 0, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const std::optional<rr::HostObject> host = apis.host_for(c.api, c.screen);
        // Ends the test if only one side holds a value, so *c.made below is not read when empty.
        ASSERT_EQ(host.has_value(), c.made.has_value());
        if (host) {
            EXPECT_EQ(host->operations, std::vector<std::string>{*c.made});
        }
    }
}

}  // namespace
