#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "webview/web_view.h"

namespace rr {

// Where the page server serves the site directory from, so that page windows given a file in
// that directory load it over HTTP and all pages share one origin, and the key the server
// answers only with (page_server/request_key.h), which the engine adds to each request there.
struct SiteOrigin {
    std::filesystem::path site_dir;
    std::string origin;  // "http://127.0.0.1:PORT"
    std::string request_key;
    // The table file, served as "velmoran.json": site-change events carry its content.
    std::filesystem::path table_file;
};

// The web view on Qt 6 WebEngine. Create it once, on the main thread, before any window; it owns
// the Qt application object.
class QtWebView final : public WebView {
  public:
    explicit QtWebView(SiteOrigin site);
    ~QtWebView() override;

    std::vector<ScreenGeometry> screens() override;
    WindowId create_window(const WindowOptions& options) override;
    void destroy_window(WindowId window) override;
    void run_script(WindowId window, const std::string& script) override;
    void reload(WindowId window) override;
    void on_closed(WindowId window, std::function<void()> handler) override;
    void on_screens_changed(std::function<void()> handler) override;
    void toggle_fullscreen(WindowId window) override;
    void bring_to_front(WindowId window) override;
    void tell_site_changed(const std::vector<std::string>& files) override;
    void run(const std::optional<std::filesystem::path>& icon) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rr
