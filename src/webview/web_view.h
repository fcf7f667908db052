#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "page_calls/host_object.h"

namespace rr {

// A window as the rest of the program knows it; 0 is never a window.
using WindowId = std::uint64_t;

// A screen: its place and size on the desktop, and the system's name for it. The two together
// tell a screen that comes back from another one.
struct ScreenGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string name;

    bool operator==(const ScreenGeometry&) const = default;
};

struct WindowPosition {
    int x = 0;
    int y = 0;
};

// A page given by URL (the launcher) or by file path (page windows; a file in the site directory
// is shown through the page server).
struct PageUrl {
    std::string text;
};
using PageLocation = std::variant<PageUrl, std::filesystem::path>;

// How a window is made. No window is transparent or dragged by its content; framed windows get
// the system's shadow.
struct WindowOptions {
    std::string title;
    PageLocation location;
    int width = 800;
    int height = 600;
    std::optional<WindowPosition> position;  // top left of the frame; none: the toolkit's choice
    bool frame = true;
    bool fullscreen = false;
    bool resizable = true;
    bool on_top = false;
    std::optional<int> screen;  // index into screens(); none: the toolkit's default screen
    std::optional<HostObject> host;
    // The page may save a CSV file it made itself (a blob of its own origin) and what it prints
    // (window.print(), as a PDF) into the user's Documents folder, and is then told where it went
    // (the event kDownloadSavedEvent); no other download of any page is saved, nothing else
    // printed.
    bool saves_files = false;
};

// The web-view toolkit as the launcher and the shell use it; every service the program takes from
// it is declared here: windows on the screens with their pages and host objects, scripts run in a
// page, loading a page again, closed notifications, word of screens added and removed, full
// screen, bringing a window to the front (the remote, when the program is started again), the
// site-change event to every page (main wires the site's saves to it), saving a page's CSV
// exports and printouts (WindowOptions::saves_files), and the event loop. Every
// operation may be called from any thread. Operations on a window that no longer exists throw.
class WebView {
  public:
    virtual ~WebView() = default;

    // The screens, in the toolkit's order.
    virtual std::vector<ScreenGeometry> screens() = 0;

    // Creates and shows a window (shown once the event loop runs). Throws on failure. Should the
    // renderer of its page end (a crash, the system ending it), the window loads its page again
    // after a pause, with its host object and scripts, instead of staying blank; so it does when
    // its document failed to load or did not finish loading, or a page's start script
    // (js/page-start.mjs) did not arrive. The pause grows while such failures follow each other.
    virtual WindowId create_window(const WindowOptions& options) = 0;

    // Closes a window; its closed notifications run.
    virtual void destroy_window(WindowId window) = 0;

    // Runs script in the window's page without waiting for its result.
    virtual void run_script(WindowId window, const std::string& script) = 0;

    // Loads the window's page again.
    virtual void reload(WindowId window) = 0;

    // Calls `handler` once the window has closed, whatever closed it.
    virtual void on_closed(WindowId window, std::function<void()> handler) = 0;

    // Calls `handler`, on the thread that runs the event loop, whenever a screen has been added
    // or removed. A removed screen is gone from screens() by then, and its windows are still on
    // it: the handler may close them before the toolkit moves them onto another screen.
    virtual void on_screens_changed(std::function<void()> handler) = 0;

    virtual void toggle_fullscreen(WindowId window) = 0;

    // Shows the window (restored if minimised) above the others and gives it the focus.
    virtual void bring_to_front(WindowId window) = 0;

    // Tells every page which files of the site changed (paths below the site folder, '/' between
    // names; none: any may have), through the event the pages listen for (site_changes.h).
    virtual void tell_site_changed(const std::vector<std::string>& files) = 0;

    // Runs the event loop with an optional application icon; returns when the toolkit ends it.
    // Call on the thread that created the toolkit.
    virtual void run(const std::optional<std::filesystem::path>& icon) = 0;
};

}  // namespace rr
