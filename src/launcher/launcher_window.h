#pragma once

#include <memory>
#include <string>

#include "launcher/launcher_api.h"

namespace rr {

inline constexpr int LAUNCHER_WIDTH = 160;
inline constexpr int LAUNCHER_HEIGHT = 210;

// The launcher window and the API object its page calls; the API object must outlive the window.
struct LauncherWindow {
    std::unique_ptr<LauncherApi> api;
    WindowId window = 0;
};

// Creates the launcher's API object, then the launcher window on `url` with that object as its
// host object. The API object finds the window through a holder filled once it exists.
LauncherWindow create_launcher_window(WebView& web_view, const std::string& url,
                                      const AppPaths& paths, ShutdownSteps shutdown);

}  // namespace rr
