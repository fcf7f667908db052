#include "launcher/app_defs.h"

#include <gtest/gtest.h>

#include "table/user_api.h"
#include "temp_dir.h"
#include "translations/edit_translate_api.h"

namespace {

TEST(AppDefs, PageKindsTitlesPagesSizesAndHostObjects) {
    struct Expected {
        const char* kind;
        const char* title;
        const char* page;
        int width;
        int height;
        std::optional<std::vector<std::string>> operations;
    };
    TempDir dir;
    rr::Site site(rr::make_app_paths(dir.path()));
    const std::vector<Expected> expected = {
        {"edittranslate", "Translation Editor", "edittranslate.html", 1280, 800,
         rr::EditTranslateApi(site).host_object().operations},
        {"monitor", "Monitor", "monitor.html", 1280, 720, std::nullopt},
        {"user", "admin", "user.html", 1280, 720, rr::UserApi(site).host_object().operations},
    };
    ASSERT_EQ(rr::kAppDefs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const rr::AppDef& def = rr::kAppDefs[i];
        SCOPED_TRACE(def.kind);
        EXPECT_EQ(def.kind, expected[i].kind);
        EXPECT_EQ(def.title, expected[i].title);
        EXPECT_EQ(def.page, expected[i].page);
        EXPECT_EQ(def.width, expected[i].width);
        EXPECT_EQ(def.height, expected[i].height);
        const auto host = def.make_host(site, 0);
        ASSERT_EQ(host.has_value(), expected[i].operations.has_value());
        if (host) {
            EXPECT_EQ(host->operations, *expected[i].operations);
        }
    }
}

TEST(AppDefs, HostObjectsAnswerThroughTheirApi) {
    TempDir dir;
    rr::Site site(rr::make_app_paths(dir.path()));
    const auto& user = rr::kAppDefs.at(2);
    const auto host = user.make_host(site, 1);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->call("get_initial_data", rr::json::array()).at("status"), "success");
    EXPECT_THROW(host->call("get_initial_data", rr::json::array({1})), rr::CallError);
}

}  // namespace
