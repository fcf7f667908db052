#include "launcher/launcher_window.h"

namespace rr {

LauncherWindow create_launcher_window(WebView& web_view, const std::string& url,
                                      const AppPaths& paths, PageApis page_apis,
                                      ShutdownSteps shutdown, KeepAwake& keep_awake) {
    // Never emptied: the API object keeps answering the window after it closed, until a new one
    // takes its place.
    LauncherWindow launcher;
    launcher.holder = std::make_shared<std::atomic<WindowId>>(0);
    launcher.api = std::make_unique<LauncherApi>(
        web_view, paths, std::move(page_apis),
        [holder = launcher.holder]() -> std::optional<WindowId> {
            const WindowId window = holder->load();
            if (window == 0) return std::nullopt;
            return window;
        },
        std::move(shutdown), keep_awake);

    WindowOptions& options = launcher.options;
    options.title = "Roulette Remote";
    options.location = PageUrl{url};
    options.width = kLauncherWidth;
    options.height = kLauncherHeight;
    options.position = WindowPosition{40, 40};
    options.frame = true;
    options.fullscreen = false;
    options.resizable = false;
    options.on_top = true;
    options.host = launcher.api->host_object();
    launcher.holder->store(web_view.create_window(options));
    return launcher;
}

void show_launcher_window(WebView& web_view, LauncherWindow& launcher) {
    try {
        web_view.bring_to_front(launcher.window());
        return;
    } catch (...) {
        // The window has closed (an operation on a closed window throws): made again below.
    }
    const WindowId window = web_view.create_window(launcher.options);
    launcher.holder->store(window);
    web_view.bring_to_front(window);
}

}  // namespace rr
