#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/mutex.h"
#include "launcher/app_defs.h"
#include "launcher/keep_awake.h"
#include "page_calls/host_object.h"
#include "page_calls/operation_table.h"
#include "storage/app_paths.h"
#include "text/json_text.h"
#include "webview/web_view.h"

namespace rr {

// What the shutdown needs from the process around the launcher, in the order it runs them.
struct ShutdownSteps {
    std::function<void()> stop_page_server;  // stops the serve loop and waits for it
    // The process ends without clean-up: journal entries still waiting are kept now.
    std::function<void()> close_journal;
    // Gives up the site to a later start: after the journal's last write, so that a start in
    // that moment never hands out a sequence number this program is still writing.
    std::function<void()> release_instance;
    std::function<void()> force_exit;  // ends the process a moment later
};

// The launcher page's host object: opens and closes the page windows, one per page kind and
// screen, keeps the registry of the open ones, darkens a key when its window closes, keeps the PC
// and its screens awake while any page window is open, follows screens that come and go, and
// runs the orderly shutdown.
class LauncherApi {
  public:
    // Answers the launcher window once it exists.
    using WindowRef = std::function<std::optional<WindowId>()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Page windows closed because their screen went open again on it when it comes back within
    // this time (a TV switched to another input and back, screens waking after the PC).
    static constexpr std::chrono::seconds kScreenReturnTime{10};

    // The page files are found in `paths`; `page_apis` makes the API object of each page window
    // that offers one.
    LauncherApi(WebView& web_view, AppPaths paths, PageApis page_apis, WindowRef window_ref,
                ShutdownSteps shutdown, KeepAwake& keep_awake,
                std::vector<AppDef> app_defs = kAppDefs,
                Clock clock = &std::chrono::steady_clock::now);
    ~LauncherApi();
    LauncherApi(const LauncherApi&) = delete;
    LauncherApi& operator=(const LauncherApi&) = delete;

    // The operations offered to the launcher page, callable by name with a JSON argument array.
    HostObject host_object() const;

    int get_screen_count();
    void toggle_fullscreen();
    // Answers "opened", "closed" or "unavailable".
    std::string toggle_window(const std::string& file, long long screen_index)
        EXCLUDES(registry_mutex_);
    void close_launcher() EXCLUDES(registry_mutex_);

    // Follows the screens there are now: closes the page windows whose screen is gone, opens again
    // those that were open on a screen that came back, gives the others the keys of their
    // screens' new places, and loads the launcher page again so that it asks the count anew.
    void follow_screens() EXCLUDES(registry_mutex_);

  private:
    struct ChildWindow {
        std::string key;  // "kind::screen", the screen's place in the list there is now
        WindowId window;
        std::string kind;
        long long screen_index;
        ScreenGeometry screen;  // the screen it was opened on
    };

    // A page window closed because its screen went.
    struct PageOfGoneScreen {
        std::string kind;
        ScreenGeometry screen;
        std::chrono::steady_clock::time_point closed_at;
    };

    // Steps 3 to 10 of toggle_window: opens a page window of kind `file` on the screen.
    std::string open_window(const std::string& file, long long screen_index)
        EXCLUDES(registry_mutex_);
    void on_page_closed(WindowId window, const std::string& file, long long screen_index)
        EXCLUDES(registry_mutex_);
    bool holds_key(const std::string& key) const REQUIRES(registry_mutex_);
    // Holds the PC awake while the registry holds a window, and releases it once it holds none.
    void follow_open_windows() EXCLUDES(awake_mutex_, registry_mutex_);
    void shut_down(std::optional<WindowId> launcher, std::vector<ChildWindow> page_windows)
        EXCLUDES(registry_mutex_);

    WebView& web_view_;
    const AppPaths paths_;
    const PageApis page_apis_;
    const WindowRef window_ref_;
    const ShutdownSteps shutdown_;
    const std::vector<AppDef> app_defs_;
    const OperationTable operations_;

    Mutex registry_mutex_;
    std::vector<ChildWindow> child_windows_ GUARDED_BY(registry_mutex_);  // in registration order
    std::vector<PageOfGoneScreen> pages_of_gone_screens_ GUARDED_BY(registry_mutex_);
    const Clock clock_;
    std::atomic<bool> shutting_down_{false};

    KeepAwake& keep_awake_;
    // Held around a look at the registry and the hold or release that follows, so that the last
    // one made follows the registry's last change; taken before the registry lock.
    Mutex awake_mutex_;
    bool awake_held_ GUARDED_BY(awake_mutex_) = false;
    std::thread shutdown_worker_;
};

}  // namespace rr
