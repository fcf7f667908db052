#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "launcher/launcher_api.h"

namespace rr {

inline constexpr int kLauncherWidth = 160;
inline constexpr int kLauncherHeight = 210;

// The launcher window and the API object its page calls; the API object must outlive the window.
struct LauncherWindow {
    std::unique_ptr<LauncherApi> api;
    // The window the API object answers: the first one, or the one made again after it closed.
    std::shared_ptr<std::atomic<WindowId>> holder;
    WindowOptions options;  // how the window is made

    WindowId window() const { return holder->load(); }
};

// Creates the launcher's API object (see LauncherApi for `paths` and `page_apis`), then the
// launcher window on `url` with that object as its host object. The API object finds the window
// through the holder, filled once it exists. `keep_awake` outlives the API object.
LauncherWindow create_launcher_window(WebView& web_view, const std::string& url,
                                      const AppPaths& paths, PageApis page_apis,
                                      ShutdownSteps shutdown, KeepAwake& keep_awake);

// Brings the launcher window to the front. One closed through its frame (page windows keep the
// program running without it) is made again as it was, with the same API object, so its keys
// open and close the page windows as before; the API object then answers the new window. Call
// on the web view's thread; throws when no window can be made.
void show_launcher_window(WebView& web_view, LauncherWindow& launcher);

}  // namespace rr
