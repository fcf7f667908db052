#include "launcher/launcher_window.h"

#include <atomic>

namespace rr {

LauncherWindow create_launcher_window(WebView& web_view, const std::string& url,
                                      const AppPaths& paths, ShutdownSteps shutdown) {
    // Filled once and never emptied: the API object keeps answering the window after it closed.
    auto holder = std::make_shared<std::atomic<WindowId>>(0);
    LauncherWindow launcher;
    launcher.api = std::make_unique<LauncherApi>(
        web_view, paths,
        [holder]() -> std::optional<WindowId> {
            const WindowId window = holder->load();
            if (window == 0) return std::nullopt;
            return window;
        },
        std::move(shutdown));

    WindowOptions options;
    options.title = "Roulette Remote";
    options.location = PageUrl{url};
    options.width = LAUNCHER_WIDTH;
    options.height = LAUNCHER_HEIGHT;
    options.position = WindowPosition{40, 40};
    options.frame = true;
    options.fullscreen = false;
    options.resizable = false;
    options.on_top = true;
    options.host = launcher.api->host_object();
    launcher.window = web_view.create_window(options);
    holder->store(launcher.window);
    return launcher;
}

}  // namespace rr
