/*
 * Drives rr::LauncherApi against a fake web view and checks what its keys answer, which windows it
 * opens and closes, when the computer is kept awake and in what order it shuts down. The fixture
 * makes the API object on the first call of api(), so whatever that object is built with must be
 * settled before then. Clicks, closes by hand and screen changes go in through the API or the
 * fake, and the results are read back from the fake's windows, scripts and log. The shutdown steps
 * write into that same log, so one list shows their order among the window calls. A shutdown test
 * has to wait for the exit step before it reads anything.
 */
#include "launcher/launcher_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include "fake_keep_awake.h"
#include "fake_web_view.h"
#include "site_state/site.h"
#include "temp_dir.h"

namespace {

using rr::json;
using rr::WindowId;
using namespace std::chrono_literals;

// Given to api(), this makes the launcher lookup answer std::nullopt instead of a window id.
constexpr WindowId kNoLauncher = 0;

// A site directory holding the three pages, a fake web view, and the API object under test. The
// launcher window is a real window of the fake, so scripts run in it are recorded.
class LauncherApiTest : public testing::Test {
  protected:
    // The launcher window is the first one made in the fake. The default of 1 in api() counts on
    // that: tests compare the window a script ran in with launcher_, while the API only knows the
    // id it was given.
    LauncherApiTest() : paths_(rr::make_app_paths(dir_.path())) {
        std::filesystem::create_directories(paths_.site_dir);
        for (const char* page : {"user.html", "monitor.html", "edittranslate.html"}) {
            // The stream is a temporary and closes at the end of the statement, so the page is on
            // disk before a test asks for it.
            std::ofstream(paths_.site_dir / page) << "<!DOCTYPE html>";
        }
        launcher_ = web_view_.create_window(rr::WindowOptions{});
    }

    // Only the first call makes the object; a later call answers the same one and ignores its
    // argument. A test without a launcher window must therefore start with api(kNoLauncher), after
    // which plain api() keeps that setting.
    rr::LauncherApi& api(WindowId launcher = 1) {
        if (!api_) {
            launcher_ref_ = launcher;
            api_ = std::make_unique<rr::LauncherApi>(
                web_view_, paths_, page_apis(),
                [this]() -> std::optional<WindowId> {
                    // Looked up anew each time the API asks, not fixed when the API is made.
                    if (launcher_ref_ == kNoLauncher) return std::nullopt;
                    return launcher_ref_;
                },
                rr::ShutdownSteps{[this] {
                                      // Noted in the fake's own log, so the step can be placed
                                      // between the "destroy" entries.
                                      web_view_.note("stop");
                                      // Thrown after the note, so a test can still count the
                                      // failed step as having been run.
                                      if (fail_stop_) throw std::runtime_error("stop failed");
                                  },
                                  [this] {
                                      web_view_.note("close journal");
                                      site_.journal().close();
                                  },
                                  [this] {
                                      web_view_.note("release");
                                      // Looked up inside the step, not after the shutdown: what
                                      // matters is whether the pending file is there at the moment
                                      // the site is given up.
                                      pending_at_release_ = std::filesystem::exists(
                                          site_.journal().folder().parent_path() /
                                          "journal-pending.jsonl");
                                  },
                                  [this] {
                                      web_view_.note("exit");
                                      // A promise takes a value once only; a second run of this
                                      // step would throw std::future_error.
                                      exited_.set_value();
                                  }},
                keep_awake_, rr::kAppDefs, [this] { return now_; });
        }
        return *api_;
    }

    // API factories that note each API object made ("console 1": the console's, for screen 1)
    // and answer a host object with that one operation.
    rr::PageApis page_apis() {
        const auto factory = [this](std::string api) {
            // The name is captured by value, because the outer function's parameter is gone by the
            // time the inner function is called.
            return [this, api](int screen_index) {
                const std::string made = api + " " + std::to_string(screen_index);
                // Noted when the object is made, not when it is used, so a test also sees an
                // object made for a window that should have none.
                apis_made_.push_back(made);
                return rr::HostObject{
                    {made}, [made](const std::string&, const json&) { return json(made); }};
            };
        };
        return {factory("console"), factory("editor")};
    }

    // The page windows the fake holds open, besides the launcher.
    std::vector<WindowId> open_pages() {
        // Tests rely on the order of this list: at(0) is the page window opened first, back() the
        // newest.
        auto open = web_view_.open_windows();
        std::erase(open, launcher_);
        return open;
    }

    // The exact text expected to run in the launcher when a page window closes. The part before &&
    // makes it do nothing on a page that has not set its hook yet. For "monitor" and 1 the call in
    // it reads __resetButton('monitor', 1).
    std::string reset_script(const std::string& kind, int screen) {
        return "window.__resetButton && window.__resetButton('" + kind + "', " +
               std::to_string(screen) + ");";
    }

    // Can be called once per test, as a promise gives out its future only once. A failed ASSERT
    // here leaves just this helper: the failure is recorded, but the test that called it goes on.
    void wait_for_exit() {
        ASSERT_EQ(exited_.get_future().wait_for(std::chrono::seconds(10)),
                  std::future_status::ready);
    }

    TempDir dir_;
    // Members are built in the order they stand in: the paths need the directory, and the site
    // needs the paths.
    rr::AppPaths paths_;
    rr::Site site_{paths_};
    FakeWebView web_view_;
    FakeKeepAwake keep_awake_;
    // The time as the API sees it. It moves only when a test adds to it, so time limits can be met
    // to the second without waiting.
    std::chrono::steady_clock::time_point now_;
    WindowId launcher_ = 0;
    // What the API is told the launcher is, kept apart from launcher_, the window the fake really
    // made, so that a test can take the launcher away.
    WindowId launcher_ref_ = 0;
    bool fail_stop_ = false;
    bool pending_at_release_ = false;
    // Besides ending the wait, setting it makes what the earlier steps wrote, such as
    // pending_at_release_, visible to the waiting test, whichever thread the steps ran on.
    std::promise<void> exited_;
    std::vector<std::string> apis_made_;
    // Declared last, so it is destroyed first, while the members its callbacks use still exist.
    std::unique_ptr<rr::LauncherApi> api_;
};

// One way a window cannot open: the key asked for, the number of screens, and a change made to the
// site directory or the fake before the call.
struct UnavailableCase {
    const char* name;
    std::string file;
    long long screen;
    int screen_count;
    std::function<void(const rr::AppPaths&, FakeWebView&)> arrange;
};

// Each case has its own directory, fake and launcher, so a removed page or a set failure does not
// reach the next one. In the first case reading the screens would throw, so the answer
// "unavailable" also shows that the kind is checked before the screens are asked for.
TEST_F(LauncherApiTest, AnswersUnavailableAndRegistersNothing) {
    const auto nothing = [](const rr::AppPaths&, FakeWebView&) {};
    const std::vector<UnavailableCase> cases = {
        {"unknown kind, screens never asked", "settings", 0, 2,
         [](const rr::AppPaths&, FakeWebView& view) { view.fail_screens = true; }},
        {"page file missing", "monitor", 0, 2,
         [](const rr::AppPaths& paths, FakeWebView&) {
             std::filesystem::remove(paths.site_dir / "monitor.html");
         }},
        {"page is a directory", "user", 0, 2,
         [](const rr::AppPaths& paths, FakeWebView&) {
             std::filesystem::remove(paths.site_dir / "user.html");
             std::filesystem::create_directory(paths.site_dir / "user.html");
         }},
        {"screen 1 of one", "user", 1, 1, nothing},
        {"negative screen", "user", -1, 2, nothing},
        {"screen past the last", "edittranslate", 2, 2, nothing},
        {"window creation fails", "user", 0, 2,
         [](const rr::AppPaths&, FakeWebView& view) { view.fail_create = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const rr::AppPaths paths = rr::make_app_paths(dir.path());
        std::filesystem::create_directories(paths.site_dir);
        for (const char* page : {"user.html", "monitor.html", "edittranslate.html"}) {
            std::ofstream(paths.site_dir / page) << "<!DOCTYPE html>";
        }
        FakeWebView view;
        view.screen_count = c.screen_count;
        c.arrange(paths, view);
        FakeKeepAwake keep_awake;
        // This launcher is never told to close, so its shutdown steps can stay empty.
        rr::LauncherApi launcher(
            view, paths, page_apis(), [] { return std::nullopt; }, rr::ShutdownSteps{}, keep_awake);
        EXPECT_EQ(launcher.toggle_window(c.file, c.screen), "unavailable");
        // With the failures lifted, the second call gets as far as it can: where window creation
        // had failed it may now open one, where the screen is out of range it is still
        // unavailable. Hence the check below only rules out "closed".
        view.fail_create = false;
        view.fail_screens = false;
        // Nothing was registered: the same key does not answer "closed" now.
        EXPECT_NE(launcher.toggle_window(c.file, c.screen), "closed");
    }
}

// The hold belongs to the page windows together, not to each one: it is taken when the first opens
// and given up when the last closes, whether by its key or by hand. A window that failed to open
// takes no hold.
TEST_F(LauncherApiTest, KeepsThePcAwakeWhileAnyPageWindowIsOpen) {
    const std::vector<std::string> held = {"hold"};
    const std::vector<std::string> released = {"hold", "release"};
    web_view_.fail_create = true;
    ASSERT_EQ(api().toggle_window("user", 0), "unavailable");
    EXPECT_TRUE(keep_awake_.calls.empty());
    web_view_.fail_create = false;

    ASSERT_EQ(api().toggle_window("user", 0), "opened");
    EXPECT_EQ(keep_awake_.calls, held);
    ASSERT_EQ(api().toggle_window("monitor", 1), "opened");
    // Opened in the order user, monitor, so at(0) is the console and the monitor stays open after
    // it is closed.
    const auto pages = open_pages();
    web_view_.close_by_hand(pages.at(0));
    EXPECT_EQ(keep_awake_.calls, held) << "one page window is still open";
    ASSERT_EQ(api().toggle_window("monitor", 1), "closed");
    EXPECT_EQ(keep_awake_.calls, released);

    // The next window holds it again; one closed by its own page releases it.
    ASSERT_EQ(api().toggle_window("edittranslate", 1), "opened");
    web_view_.close_by_hand(open_pages().at(0));
    EXPECT_EQ(keep_awake_.calls, (std::vector<std::string>{"hold", "release", "hold", "release"}));
}

// Reads the options the window was created with, as the fake kept them.
TEST_F(LauncherApiTest, OpensFullScreenPageWindowOnChosenScreen) {
    ASSERT_EQ(api().toggle_window("edittranslate", 1), "opened");
    const auto pages = open_pages();
    ASSERT_EQ(pages.size(), 1u);
    const rr::WindowOptions& options = web_view_.windows.at(pages[0]).options;
    EXPECT_EQ(options.title, "Translation Editor");
    // The location can hold a path or a URL; std::get throws if it is not a path, so this also
    // checks that the page is opened as a file.
    EXPECT_EQ(std::get<std::filesystem::path>(options.location),
              paths_.site_dir / "edittranslate.html");
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 800);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_FALSE(options.frame);
    EXPECT_FALSE(options.resizable);
    EXPECT_EQ(options.screen, 1);
    ASSERT_TRUE(options.host);
}

// Each page window gets a fresh API object from the factory of its page kind, made for its
// screen; the display gets none.
TEST_F(LauncherApiTest, PageWindowsOfferTheApiObjectsTheFactoriesMake) {
    struct Case {
        const char* kind;
        long long screen;
        // No value means that the window must have no host object and that no factory may have
        // been called.
        std::optional<std::string> api;
    };
    const Case cases[] = {
        {"user", 1, "console 1"},
        {"user", 0, "console 0"},
        {"edittranslate", 1, "editor 1"},
        {"monitor", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.screen));
        // The fixture is shared by the cases, so the notes of the one before are dropped; the
        // comparison below then shows that exactly one object was made for this window.
        apis_made_.clear();
        ASSERT_EQ(api().toggle_window(c.kind, c.screen), "opened");
        const WindowId page = open_pages().back();
        const std::optional<rr::HostObject>& host = web_view_.windows.at(page).options.host;
        // An ASSERT, because the host is dereferenced below whenever the case expects one.
        ASSERT_EQ(host.has_value(), c.api.has_value());
        if (c.api) {
            EXPECT_EQ(apis_made_, std::vector<std::string>{*c.api});
            // The object answers with its own name, which ties the window to the very object made
            // for its kind and screen.
            EXPECT_EQ(host->call(*c.api, json::array()), *c.api);
        } else {
            EXPECT_TRUE(apis_made_.empty());
        }
        ASSERT_EQ(api().toggle_window(c.kind, c.screen), "closed");
    }
}

// The third click makes a new window with a new id; the closed one is not brought back.
TEST_F(LauncherApiTest, SecondClickClosesWhatTheFirstOpened) {
    ASSERT_EQ(api().toggle_window("monitor", 0), "opened");
    const WindowId first = open_pages().at(0);
    EXPECT_EQ(api().toggle_window("monitor", 0), "closed");
    EXPECT_TRUE(open_pages().empty());
    EXPECT_EQ(api().toggle_window("monitor", 0), "opened");
    EXPECT_NE(open_pages().at(0), first);
}

// A key is the kind together with the screen: closing the console on screen 1 leaves the one on
// screen 0 and the monitor on screen 1.
TEST_F(LauncherApiTest, KindsAndScreensAreSeparateKeys) {
    EXPECT_EQ(api().toggle_window("user", 0), "opened");
    EXPECT_EQ(api().toggle_window("user", 1), "opened");
    EXPECT_EQ(api().toggle_window("monitor", 1), "opened");
    EXPECT_EQ(open_pages().size(), 3u);
    EXPECT_EQ(api().toggle_window("user", 1), "closed");
    EXPECT_EQ(open_pages().size(), 2u);
}

// An open window is looked for before the screen and the page file are checked. Were it the other
// way round, this click would answer "unavailable" and the window could not be closed by its key.
TEST_F(LauncherApiTest, OpenWindowClosesEvenWhenItsScreenOrPageIsGone) {
    ASSERT_EQ(api().toggle_window("user", 1), "opened");
    web_view_.screen_count = 1;
    std::filesystem::remove(paths_.site_dir / "user.html");
    EXPECT_EQ(api().toggle_window("user", 1), "closed");
}

// The key is forgotten even if destroying the window fails. Otherwise it would answer "closed" at
// every click and could not open a window again.
TEST_F(LauncherApiTest, FailedDestroyStillCountsAsClosed) {
    ASSERT_EQ(api().toggle_window("user", 0), "opened");
    web_view_.fail_destroy = true;
    EXPECT_EQ(api().toggle_window("user", 0), "closed");
    web_view_.fail_destroy = false;
    EXPECT_EQ(api().toggle_window("user", 0), "opened");
}

// The closed notification has two effects: the launcher is told to darken the key, and the key is
// freed, so that the next click opens a window instead of answering "closed".
TEST_F(LauncherApiTest, WindowClosedByHandDarkensItsKeyAndLeavesTheRegistry) {
    ASSERT_EQ(api().toggle_window("monitor", 1), "opened");
    web_view_.close_by_hand(open_pages().at(0));
    ASSERT_EQ(web_view_.scripts.size(), 1u);
    EXPECT_EQ(web_view_.scripts[0].first, launcher_);
    EXPECT_EQ(web_view_.scripts[0].second,
              "window.__resetButton && window.__resetButton('monitor', 1);");
    EXPECT_EQ(api().toggle_window("monitor", 1), "opened");
}

// Having no launcher to run the script in must not keep the key from being freed, which the last
// click shows.
TEST_F(LauncherApiTest, ClosedHandlerWithoutLauncherWindowRunsNoScript) {
    api(kNoLauncher);
    ASSERT_EQ(api().toggle_window("monitor", 0), "opened");
    web_view_.close_by_hand(open_pages().at(0));
    EXPECT_TRUE(web_view_.scripts.empty());
    EXPECT_EQ(api().toggle_window("monitor", 0), "opened");
}

// Two windows follow each other under one key, and the notification of the first arrives when the
// second is open. The handler has to go by the window and not by the key alone, or it would forget
// the second window and darken a key that is lit.
TEST_F(LauncherApiTest, StaleClosedNotificationLeavesTheNewerWindow) {
    web_view_.hold_notifications = true;
    ASSERT_EQ(api().toggle_window("user", 0), "opened");
    ASSERT_EQ(api().toggle_window("user", 0), "closed");
    ASSERT_EQ(api().toggle_window("user", 0), "opened");
    const WindowId newer = open_pages().at(0);
    web_view_.deliver_held();  // the first window's notification, late
    EXPECT_TRUE(web_view_.scripts.empty());
    EXPECT_EQ(api().toggle_window("user", 0), "closed");
    EXPECT_FALSE(web_view_.windows.at(newer).open);
}

// Without the notification the API cannot know that the window was closed by hand. The next click
// is spent on closing a window that is already gone, and only the one after it opens a new one.
TEST_F(LauncherApiTest, WindowWithoutClosedNotificationStaysRegistered) {
    web_view_.fail_subscribe = true;
    ASSERT_EQ(api().toggle_window("user", 0), "opened");
    web_view_.close_by_hand(open_pages().at(0));
    EXPECT_EQ(api().toggle_window("user", 0), "closed");
    EXPECT_EQ(api().toggle_window("user", 0), "opened");
}

// The fake's two screens side by side: S0 at the left, S1 at its right.
const rr::ScreenGeometry kLeft{0, 0, 1280, 720, "S0"};
// Starts at x 1280, the width of the left screen, so the two touch without overlapping. The tests
// of a returning screen change its size, place or name in turn.
const rr::ScreenGeometry kRight{1280, 0, 1280, 720, "S1"};

// Screen 1 goes while a console is open on screen 0 and two pages on screen 1. The two are
// destroyed in the order they were opened, and the launcher is reloaded after them, once.
TEST_F(LauncherApiTest, AScreenThatGoesClosesItsWindowsOnlyAndTheRemoteLoadsAgain) {
    ASSERT_EQ(api().toggle_window("user", 0), "opened");
    ASSERT_EQ(api().toggle_window("monitor", 1), "opened");
    ASSERT_EQ(api().toggle_window("edittranslate", 1), "opened");
    const auto pages = open_pages();

    // Screens that cannot be read close nothing.
    web_view_.fail_screens = true;
    web_view_.change_screens({kLeft});
    EXPECT_EQ(open_pages(), pages);
    web_view_.fail_screens = false;

    // The same change is told again, now that the screens can be read, and this time it takes
    // effect.
    web_view_.change_screens({kLeft});
    EXPECT_EQ(open_pages(), std::vector<WindowId>{pages[0]});
    EXPECT_EQ(web_view_.log, (std::vector<std::string>{"destroy " + std::to_string(pages[1]),
                                                       "destroy " + std::to_string(pages[2]),
                                                       "reload " + std::to_string(launcher_)}));
    // Scripts are kept in a list of their own, so this checks their order among themselves, not
    // against the reload.
    ASSERT_EQ(web_view_.scripts.size(), 2u);
    EXPECT_EQ(web_view_.scripts[0].second, reset_script("monitor", 1));
    EXPECT_EQ(web_view_.scripts[1].second, reset_script("edittranslate", 1));
    EXPECT_EQ(keep_awake_.calls, std::vector<std::string>{"hold"}) << "the console is open";

    EXPECT_EQ(api().toggle_window("monitor", 1), "unavailable");
    EXPECT_EQ(api().toggle_window("user", 0), "closed");
    EXPECT_EQ(keep_awake_.calls, (std::vector<std::string>{"hold", "release"}));
}

TEST_F(LauncherApiTest, PagesOfAScreenThatComesBackSoonOpenThereAgainAsTheyWere) {
    ASSERT_EQ(api().toggle_window("user", 0), "opened");
    ASSERT_EQ(api().toggle_window("monitor", 1), "opened");
    const WindowId console = open_pages().at(0);
    const rr::WindowOptions display = web_view_.windows.at(open_pages().at(1)).options;

    web_view_.change_screens({kLeft});
    // Exactly the time limit, which still counts as soon enough; the test of late returns uses one
    // second more.
    now_ += rr::LauncherApi::kScreenReturnTime;
    web_view_.change_screens({kLeft, kRight});
    const auto pages = open_pages();
    ASSERT_EQ(pages.size(), 2u);
    // The same id as before: the console on the screen that stayed was not closed and opened
    // again.
    EXPECT_EQ(pages[0], console);
    const rr::WindowOptions& again = web_view_.windows.at(pages[1]).options;
    EXPECT_EQ(again.title, display.title);
    EXPECT_EQ(std::get<std::filesystem::path>(again.location),
              std::get<std::filesystem::path>(display.location));
    EXPECT_EQ(again.screen, 1);
    EXPECT_TRUE(again.fullscreen);
    EXPECT_FALSE(again.frame);
    EXPECT_EQ(web_view_.log.back(), "reload " + std::to_string(launcher_));

    // It is registered under its key, and comes back once only.
    EXPECT_EQ(api().toggle_window("monitor", 1), "closed");
    // The monitor was closed by its key before the screen goes this time. The clock has not moved
    // since the first return, so only the used-up record of that return, not its age, can keep the
    // page closed.
    web_view_.change_screens({kLeft});
    web_view_.change_screens({kLeft, kRight});
    EXPECT_EQ(open_pages(), std::vector<WindowId>{console});
}

// A page comes back only for the same screen within the time limit; each case breaks one of these
// conditions and keeps the others.
TEST_F(LauncherApiTest, PagesOfAScreenThatComesBackLateOrChangedStayClosed) {
    struct Case {
        const char* name;
        std::chrono::seconds after;
        rr::ScreenGeometry back;
    };
    const std::vector<Case> cases = {
        {"too late", rr::LauncherApi::kScreenReturnTime + 1s, kRight},
        {"another size", 1s, {1280, 0, 1920, 1080, "S1"}},
        {"another place", 1s, {0, 720, 1280, 720, "S1"}},
        {"another name", 1s, {1280, 0, 1280, 720, "S2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever an earlier case left to come back has had its time.
        now_ += rr::LauncherApi::kScreenReturnTime + 1s;
        // Brings back the original right screen, which the case before may have replaced. After
        // "another size", for example, this would be a return after one second without the clock
        // step above, and the monitor would open by itself.
        web_view_.change_screens({kLeft, kRight});
        ASSERT_EQ(api().toggle_window("monitor", 1), "opened");
        web_view_.change_screens({kLeft});
        now_ += c.after;
        web_view_.change_screens({kLeft, c.back});
        EXPECT_TRUE(open_pages().empty());
    }
}

// Windows follow the screen itself, not its number. When the left screen goes, the right one turns
// from 1 into 0, and its console moves from the key "user" 1 to "user" 0 without being closed.
TEST_F(LauncherApiTest, WindowsOnAScreenThatStaysAreNotTouchedAndFollowItsNewPlace) {
    ASSERT_EQ(api().toggle_window("user", 1), "opened");
    ASSERT_EQ(api().toggle_window("monitor", 0), "opened");
    const WindowId console = open_pages().at(0);

    // The left screen goes: the right one is screen 0 now.
    web_view_.change_screens({kRight});
    EXPECT_EQ(open_pages(), std::vector<WindowId>{console});
    EXPECT_EQ(std::count(web_view_.log.begin(), web_view_.log.end(),
                         "destroy " + std::to_string(console)),
              0);
    // One screen is left, so number 1 is out of range, although the console opened under it is
    // still open.
    EXPECT_EQ(api().toggle_window("user", 1), "unavailable");
    web_view_.close_by_hand(console);
    EXPECT_EQ(web_view_.scripts.back().second, reset_script("user", 0));

    ASSERT_EQ(api().toggle_window("user", 0), "opened");
    EXPECT_EQ(api().toggle_window("user", 0), "closed");
}

// A failure to read the screens reaches the caller as an exception. For a known kind,
// toggle_window does not turn it into "unavailable".
TEST_F(LauncherApiTest, ScreenCountAndItsFailure) {
    web_view_.screen_count = 3;
    EXPECT_EQ(api().host_object().call("get_screen_count", json::array()), json(3));
    web_view_.fail_screens = true;
    EXPECT_THROW(api().host_object().call("get_screen_count", json::array()), std::runtime_error);
    EXPECT_THROW(api().toggle_window("user", 0), std::runtime_error);
}

TEST_F(LauncherApiTest, ToggleFullscreenActsOnTheLauncherWindowOnly) {
    // A default json is null, the answer of an operation that has nothing to tell.
    EXPECT_EQ(api().host_object().call("toggle_fullscreen", json::array()), json());
    EXPECT_EQ(web_view_.toggled, std::vector<WindowId>{launcher_});
}

// Calls from the page arrive as a name and a JSON array. A missing argument, one of the wrong type
// or an unknown name is a CallError; the text "0" is not converted to a number.
TEST_F(LauncherApiTest, CallsByNameCheckTheirArguments) {
    EXPECT_EQ(api().host_object().call("toggle_window", json::array({"monitor", 0})),
              json("opened"));
    EXPECT_THROW(api().host_object().call("toggle_window", json::array({"monitor"})),
                 rr::CallError);
    EXPECT_THROW(api().host_object().call("toggle_window", json::array({"monitor", "0"})),
                 rr::CallError);
    EXPECT_THROW(api().host_object().call("toggle_window", json::array({0, 0})), rr::CallError);
    EXPECT_THROW(api().host_object().call("open_everything", json::array()), rr::CallError);
    // Vectors compare element by element, so the order of the names is checked too.
    EXPECT_EQ(api().host_object().operations,
              (std::vector<std::string>{"get_screen_count", "toggle_fullscreen", "toggle_window",
                                        "close_launcher"}));
}

// Page windows go first, in the order they were opened, and the launcher's own window only after
// the site is released. The second close is asked for before the first is waited for; it must add
// nothing to the log.
TEST_F(LauncherApiTest, CloseLauncherShutsDownInOrderOnce) {
    ASSERT_EQ(api().toggle_window("user", 1), "opened");
    ASSERT_EQ(api().toggle_window("monitor", 0), "opened");
    const auto pages = open_pages();
    EXPECT_EQ(api().host_object().call("close_launcher", json::array()), json());
    api().close_launcher();
    wait_for_exit();
    EXPECT_EQ(web_view_.log, (std::vector<std::string>{
                                 "destroy " + std::to_string(pages[0]),
                                 "destroy " + std::to_string(pages[1]), "stop", "close journal",
                                 "release", "destroy " + std::to_string(launcher_), "exit"}));
    EXPECT_TRUE(web_view_.open_windows().empty());
}

// Neither a window that cannot be destroyed nor a stop step that throws may keep the later steps
// from running. Single entries are checked instead of the whole log, so the test does not depend
// on what the fake notes for a failed destroy.
TEST_F(LauncherApiTest, CloseLauncherGoesOnPastFailedSteps) {
    ASSERT_EQ(api().toggle_window("user", 0), "opened");
    web_view_.fail_destroy = true;
    fail_stop_ = true;
    api().close_launcher();
    wait_for_exit();
    EXPECT_EQ(web_view_.log.back(), "exit");
    EXPECT_EQ(std::count(web_view_.log.begin(), web_view_.log.end(), "stop"), 1);
    EXPECT_EQ(std::count(web_view_.log.begin(), web_view_.log.end(), "close journal"), 1);
}

TEST_F(LauncherApiTest, CloseLauncherWithNoPageWindowStillStopsAndExits) {
    api().close_launcher();
    wait_for_exit();
    EXPECT_EQ(web_view_.log,
              (std::vector<std::string>{"stop", "close journal", "release",
                                        "destroy " + std::to_string(launcher_), "exit"}));
}

// A later start may take the site only once the journal's last write is done: the entries still
// waiting are in the pending file when the lock is given up.
TEST_F(LauncherApiTest, CloseLauncherReleasesTheSiteAfterTheJournalsLastWrite) {
    // A file where the journal folder belongs: the entry waits in memory.
    std::ofstream(site_.journal().folder()) << "in the way";
    // With the folder blocked, the entry reaches the pending file only when the journal is closed.
    // The file can therefore be there at the release only if closing came first.
    site_.journal().record({{"change", "level"}, {"level", 1}}, 0);
    api().close_launcher();
    wait_for_exit();
    EXPECT_TRUE(pending_at_release_);
    EXPECT_EQ(std::count(web_view_.log.begin(), web_view_.log.end(), "release"), 1);
}

}  // namespace
