/*
 * Runs the launcher page's operations and keeps a registry of page windows in step with the real
 * ones. A toggle either takes an entry out and destroys its window, or opens a window and
 * registers it; close callbacks and screen changes edit the same registry. Edits happen under
 * registry_mutex_, while calls into the web view wait until it is let go, because a close callback
 * takes the same lock. After windows open or close, follow_open_windows brings the keep-awake
 * state into line. The shutdown runs on its own thread, which the destructor joins.
 */
#include "launcher/launcher_api.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "page_calls/page_contract.h"

namespace rr {

namespace {

// Kind "monitor" on screen 1 gives "monitor::1". Neither part is checked here: a key for an
// unknown kind or screen matches no entry, and open_window then refuses it.
std::string window_key(const std::string& file, long long screen_index) {
    return file + "::" + std::to_string(screen_index);
}

// The operation table has checked the argument count before this runs, so the index is in range. A
// wrong type becomes a CallError, whose text the page sees.
std::string text_argument(const json& args, size_t index, const char* operation) {
    if (!args.at(index).is_string()) throw CallError(std::string(operation) + ": expected text");
    return args.at(index).get<std::string>();
}

long long integer_argument(const json& args, size_t index, const char* operation) {
    // A value that JSON does not hold as an integer is refused rather than converted.
    if (!args.at(index).is_number_integer()) {
        throw CallError(std::string(operation) + ": expected an integer");
    }
    return args.at(index).get<long long>();
}

bool is_page_file(const std::filesystem::path& path) {
    // With an error_code, a path that cannot be examined answers false instead of throwing, and
    // open_window answers "unavailable".
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

template <typename Step>
void ignoring_failure(Step step) {
    try {
        step();
    } catch (...) {
        // Each step of a window operation or of the shutdown goes on past a failed one.
    }
}

}  // namespace

LauncherApi::LauncherApi(WebView& web_view, AppPaths paths, PageApis page_apis,
                         WindowRef window_ref, ShutdownSteps shutdown, KeepAwake& keep_awake,
                         std::vector<AppDef> app_defs, Clock clock)
    : web_view_(web_view),
      paths_(std::move(paths)),
      page_apis_(std::move(page_apis)),
      window_ref_(std::move(window_ref)),
      shutdown_(std::move(shutdown)),
      app_defs_(std::move(app_defs)),
      operations_({
          {"get_screen_count", 0, 0, [this](const json&) { return json(get_screen_count()); }},
          {"toggle_fullscreen", 0, 0,
           [this](const json&) {
               toggle_fullscreen();
               return json();
           }},
          {"toggle_window", 2, 0,
           [this](const json& args) {
               return json(toggle_window(text_argument(args, 0, "toggle_window"),
                                         integer_argument(args, 1, "toggle_window")));
           }},
          {"close_launcher", 0, 0,
           [this](const json&) {
               close_launcher();
               return json();
           }},
      }),
      clock_(std::move(clock)),
      keep_awake_(keep_awake) {
    // Hooked up in the body, once all members exist, because follow_screens uses the registry, the
    // clock and the keep-awake object.
    web_view_.on_screens_changed([this] { follow_screens(); });
}

LauncherApi::~LauncherApi() {
    // The worker uses this object's members, and destroying a std::thread that is still joinable
    // would end the program.
    if (shutdown_worker_.joinable()) shutdown_worker_.join();
}

HostObject LauncherApi::host_object() const {
    return operations_.host_object();
}

int LauncherApi::get_screen_count() {
    return static_cast<int>(web_view_.screens().size());
}

void LauncherApi::toggle_fullscreen() {
    if (const auto launcher = window_ref_()) web_view_.toggle_fullscreen(*launcher);
}

std::string LauncherApi::toggle_window(const std::string& file, long long screen_index) {
    const std::string key = window_key(file, screen_index);

    std::optional<WindowId> registered;
    {
        // Found and erased under one lock, so of two calls at the same moment only one gets this
        // window to close.
        MutexLock lock(registry_mutex_);
        const auto found = std::find_if(child_windows_.begin(), child_windows_.end(),
                                        [&](const ChildWindow& child) { return child.key == key; });
        if (found != child_windows_.end()) {
            registered = found->window;
            child_windows_.erase(found);
        }
    }
    if (registered) {
        // The entry is already gone, so a close callback for this window finds none. A window that
        // had closed by itself makes this throw, and "closed" is still the right answer.
        ignoring_failure([&] { web_view_.destroy_window(*registered); });
        follow_open_windows();
        return "closed";
    }
    return open_window(file, screen_index);
}

std::string LauncherApi::open_window(const std::string& file, long long screen_index) {
    const auto def = std::find_if(app_defs_.begin(), app_defs_.end(),
                                  [&](const AppDef& candidate) { return candidate.kind == file; });
    if (def == app_defs_.end()) return "unavailable";
    const std::filesystem::path page = paths_.resource_path(def->page);
    if (!is_page_file(page)) return "unavailable";
    const std::vector<ScreenGeometry> screens = web_view_.screens();
    // With two screens, 0 and 1 pass while -1 and 2 are refused. The check must come before the
    // casts to int and the indexing of screens below.
    if (screen_index < 0 || screen_index >= static_cast<long long>(screens.size())) {
        return "unavailable";
    }

    WindowId window = 0;
    try {
        WindowOptions options;
        options.title = def->title;
        options.location = page;
        options.width = def->width;
        options.height = def->height;
        options.frame = false;
        options.fullscreen = true;
        options.resizable = false;
        options.screen = static_cast<int>(screen_index);
        // Inside the try because making the API object may throw as well; nothing is registered
        // yet, so there is nothing to undo.
        options.host = page_apis_.host_for(def->api, static_cast<int>(screen_index));
        options.saves_files = def->saves_files;
        window = web_view_.create_window(options);
    } catch (...) {
        return "unavailable";
    }

    {
        MutexLock lock(registry_mutex_);
        // The geometry is stored beside the index because follow_screens recognises a screen by
        // it; the index is only a place in the list and can change.
        child_windows_.push_back({window_key(file, screen_index), window, file, screen_index,
                                  screens[static_cast<size_t>(screen_index)]});
    }
    follow_open_windows();
    ignoring_failure([&] {
        // Set after the entry is registered, so that the callback can find it. The captured file
        // and index are those at opening and serve only when the entry is gone.
        web_view_.on_closed(window, [this, window, file, screen_index] {
            on_page_closed(window, file, screen_index);
        });
    });
    return "opened";
}

void LauncherApi::on_page_closed(WindowId window, const std::string& file, long long screen_index) {
    std::string kind = file;
    long long index = screen_index;
    {
        MutexLock lock(registry_mutex_);
        const auto found =
            std::find_if(child_windows_.begin(), child_windows_.end(),
                         [&](const ChildWindow& child) { return child.window == window; });
        if (found != child_windows_.end()) {
            // Its key now: the screen's place may have changed since the window opened.
            kind = found->kind;
            index = found->screen_index;
            child_windows_.erase(found);
        } else {
            // Already taken out of the registry. A newer window that holds its key keeps its
            // entry and its lit key.
            if (holds_key(window_key(file, screen_index))) return;
        }
    }
    // Called outside the block above, since it takes the registry lock itself.
    follow_open_windows();
    const auto launcher = window_ref_();
    if (!launcher) return;
    const std::string hook = std::string("window.") + kResetKeyHook;
    // Gives, for example, window.__resetButton && window.__resetButton('monitor', 1); so a page
    // that has not defined the function yet is left alone. The kind goes between the quotes
    // unescaped, so kinds in the app definitions must contain no quote or backslash.
    const std::string script =
        hook + " && " + hook + "('" + kind + "', " + std::to_string(index) + ");";
    ignoring_failure([&] { web_view_.run_script(*launcher, script); });
}

bool LauncherApi::holds_key(const std::string& key) const {
    return std::any_of(child_windows_.begin(), child_windows_.end(),
                       [&](const ChildWindow& child) { return child.key == key; });
}

void LauncherApi::follow_screens() {
    std::vector<ScreenGeometry> screens;
    try {
        screens = web_view_.screens();
    } catch (...) {
        return;  // nothing is known of the screens: every window stays as it is
    }
    const auto place_of = [&](const ScreenGeometry& screen) -> std::optional<long long> {
        // Screens are matched by equal geometry, not by index, which shifts when an earlier screen
        // goes.
        const auto found = std::find(screens.begin(), screens.end(), screen);
        if (found == screens.end()) return std::nullopt;
        return found - screens.begin();
    };
    const auto now = clock_();

    std::vector<WindowId> gone;
    std::vector<std::pair<std::string, long long>> back;  // kind, screen
    {
        MutexLock lock(registry_mutex_);
        std::vector<PageOfGoneScreen> still_gone;
        for (const PageOfGoneScreen& page : pages_of_gone_screens_) {
            // Exactly 10 seconds still counts as in time; anything later is forgotten, whether the
            // screen is back or not. Pages kept in still_gone keep their first closed_at, so
            // further screen changes do not extend the time.
            if (now - page.closed_at > kScreenReturnTime) continue;
            if (const auto index = place_of(page.screen)) {
                back.emplace_back(page.kind, *index);
            } else {
                still_gone.push_back(page);
            }
        }
        std::vector<ChildWindow> staying;
        for (ChildWindow& child : child_windows_) {
            if (const auto index = place_of(child.screen)) {
                // If screens A and B become B alone, the window on B goes from "monitor::1" to
                // "monitor::0", and the next toggle for screen 0 closes it.
                child.screen_index = *index;
                child.key = window_key(child.kind, *index);
                staying.push_back(std::move(child));
            } else {
                gone.push_back(child.window);
                // Added after the loop over returning pages, so a window closed now is first
                // considered for reopening at a later screen change.
                still_gone.push_back({child.kind, child.screen, now});
            }
        }
        child_windows_ = std::move(staying);
        pages_of_gone_screens_ = std::move(still_gone);
    }
    // Closed, never moved: the toolkit would put them onto another screen, over what is there.
    for (const WindowId window : gone) {
        ignoring_failure([&] { web_view_.destroy_window(window); });
    }
    for (const auto& page : back) {
        bool open = false;
        {
            MutexLock lock(registry_mutex_);
            open = holds_key(window_key(page.first, page.second));
        }
        // open_window is called directly because toggle_window would close a window already there.
        // One that cannot be opened does not stop the rest.
        if (!open) ignoring_failure([&] { open_window(page.first, page.second); });
    }
    follow_open_windows();
    if (const auto launcher = window_ref_()) {
        ignoring_failure([&] { web_view_.reload(*launcher); });
    }
}

void LauncherApi::follow_open_windows() {
    MutexLock awake_lock(awake_mutex_);
    bool any_open = false;
    {
        MutexLock lock(registry_mutex_);
        any_open = !child_windows_.empty();
    }
    // Only the change between no window and some window reaches the keep-awake object: opening a
    // second window or closing one of two does nothing.
    if (any_open == awake_held_) return;
    awake_held_ = any_open;
    if (any_open) {
        keep_awake_.hold();
    } else {
        keep_awake_.release();
    }
}

void LauncherApi::close_launcher() {
    // Only the first call goes on; assigning a second thread to a joinable shutdown_worker_ would
    // end the program.
    if (shutting_down_.exchange(true)) return;
    const auto launcher = window_ref_();
    std::vector<ChildWindow> snapshot;
    {
        MutexLock lock(registry_mutex_);
        snapshot = child_windows_;
    }
    // The steps wait and sleep, so they run on a worker and this call can return at once.
    shutdown_worker_ = std::thread(
        [this, launcher, snapshot = std::move(snapshot)] { shut_down(launcher, snapshot); });
}

void LauncherApi::shut_down(std::optional<WindowId> launcher,
                            std::vector<ChildWindow> page_windows) {
    // Works on the copy, without the lock, because closing a window can change the registry
    // meanwhile.
    for (const ChildWindow& child : page_windows) {
        ignoring_failure([&] { web_view_.destroy_window(child.window); });
    }
    {
        MutexLock lock(registry_mutex_);
        child_windows_.clear();
    }
    ignoring_failure([&] { shutdown_.stop_page_server(); });
    ignoring_failure([&] { shutdown_.close_journal(); });
    ignoring_failure([&] { shutdown_.release_instance(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (launcher) ignoring_failure([&] { web_view_.destroy_window(*launcher); });
    // Reached even when earlier steps threw, as each of them is wrapped on its own.
    shutdown_.force_exit();
}

}  // namespace rr
