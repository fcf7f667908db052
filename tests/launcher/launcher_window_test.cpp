/*
 * Checks what showing the launcher does while its window is open and after it was closed. The
 * fixture creates the launcher through create_launcher_window; the tests then call
 * show_launcher_window and compare window ids, options and log entries in the fake.
 */
#include "launcher/launcher_window.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_keep_awake.h"
#include "fake_web_view.h"
#include "temp_dir.h"

namespace {

class LauncherWindowTest : public testing::Test {
  protected:
    LauncherWindowTest() : paths_(rr::make_app_paths(dir_.path())) {
        std::filesystem::create_directories(paths_.site_dir);
        // The only page on disk, so the tests can open no kind but "monitor".
        std::ofstream(paths_.site_dir / "monitor.html") << "<!DOCTYPE html>";
    }

    TempDir dir_;
    rr::AppPaths paths_;
    FakeWebView web_view_;
    FakeKeepAwake keep_awake_;
    // Declared last because it is built from the members above.
    rr::LauncherWindow launcher_ =
        rr::create_launcher_window(web_view_, "http://127.0.0.1:5000/launcher.html", paths_,
                                   rr::PageApis{}, rr::ShutdownSteps{}, keep_awake_);
};

TEST_F(LauncherWindowTest, AnOpenRemoteIsOnlyBroughtToTheFront) {
    const rr::WindowId remote = launcher_.window();
    rr::show_launcher_window(web_view_, launcher_);
    EXPECT_EQ(launcher_.window(), remote);
    EXPECT_EQ(web_view_.open_windows(), std::vector<rr::WindowId>{remote});
    EXPECT_EQ(web_view_.log, std::vector<std::string>{"front " + std::to_string(remote)});
}

// The API object outlives the window it was made with: windows opened earlier stay known to it,
// and its scripts go to whichever launcher window is current.
TEST_F(LauncherWindowTest, AClosedRemoteIsMadeAgainAndItsKeysAnswerAsBefore) {
    const rr::WindowId first = launcher_.window();
    ASSERT_EQ(launcher_.api->toggle_window("monitor", 0), "opened");
    const rr::WindowId display = web_view_.open_windows().back();
    web_view_.close_by_hand(first);

    rr::show_launcher_window(web_view_, launcher_);
    const rr::WindowId second = launcher_.window();
    ASSERT_NE(second, first);
    const rr::WindowOptions& made = web_view_.windows.at(second).options;
    const rr::WindowOptions& was = web_view_.windows.at(first).options;
    EXPECT_EQ(made.title, "Roulette Remote");
    EXPECT_EQ(std::get<rr::PageUrl>(made.location).text, std::get<rr::PageUrl>(was.location).text);
    EXPECT_EQ(made.width, was.width);
    EXPECT_EQ(made.height, was.height);
    EXPECT_EQ(made.position->x, 40);
    EXPECT_TRUE(made.on_top);
    EXPECT_TRUE(made.host.has_value());
    // The new window is also brought to the front, after it is made.
    EXPECT_EQ(web_view_.log.back(), "front " + std::to_string(second));

    // The display opened before is still known: its key closes it, and its close is told to
    // the new remote.
    web_view_.close_by_hand(display);
    ASSERT_FALSE(web_view_.scripts.empty());
    EXPECT_EQ(web_view_.scripts.back().first, second);
    // Answers "opened" because the close by hand freed the key.
    EXPECT_EQ(launcher_.api->toggle_window("monitor", 0), "opened");
    EXPECT_EQ(launcher_.api->toggle_window("monitor", 0), "closed");
}

}  // namespace
