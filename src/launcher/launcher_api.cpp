#include "launcher/launcher_api.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace rr {

namespace {

std::string window_key(const std::string& file, long long screen_index) {
    return file + "::" + std::to_string(screen_index);
}

std::string text_argument(const json& args, size_t index, const char* operation) {
    if (!args.at(index).is_string()) throw CallError(std::string(operation) + ": expected text");
    return args.at(index).get<std::string>();
}

long long integer_argument(const json& args, size_t index, const char* operation) {
    if (!args.at(index).is_number_integer()) {
        throw CallError(std::string(operation) + ": expected an integer");
    }
    return args.at(index).get<long long>();
}

bool is_page_file(const std::filesystem::path& path) {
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

LauncherApi::LauncherApi(WebView& web_view, Site& site, WindowRef window_ref,
                         ShutdownSteps shutdown, KeepAwake& keep_awake,
                         std::vector<AppDef> app_defs)
    : web_view_(web_view),
      site_(site),
      _window_ref(std::move(window_ref)),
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
      keep_awake_(keep_awake) {}

LauncherApi::~LauncherApi() {
    if (shutdown_worker_.joinable()) shutdown_worker_.join();
}

HostObject LauncherApi::host_object() const {
    return operations_.host_object();
}

int LauncherApi::get_screen_count() {
    return static_cast<int>(web_view_.screens().size());
}

void LauncherApi::toggle_fullscreen() {
    if (const auto launcher = _window_ref()) web_view_.toggle_fullscreen(*launcher);
}

std::string LauncherApi::toggle_window(const std::string& file, long long screen_index) {
    const std::string key = window_key(file, screen_index);

    std::optional<WindowId> open_window;
    {
        MutexLock lock(registry_mutex_);
        const auto found = std::find_if(_child_windows.begin(), _child_windows.end(),
                                        [&](const ChildWindow& child) { return child.key == key; });
        if (found != _child_windows.end()) {
            open_window = found->window;
            _child_windows.erase(found);
        }
    }
    if (open_window) {
        ignoring_failure([&] { web_view_.destroy_window(*open_window); });
        follow_open_windows();
        return "closed";
    }

    const auto def = std::find_if(app_defs_.begin(), app_defs_.end(),
                                  [&](const AppDef& candidate) { return candidate.kind == file; });
    if (def == app_defs_.end()) return "unavailable";
    const std::filesystem::path page = site_.paths().resource_path(def->page);
    if (!is_page_file(page)) return "unavailable";
    const auto screen_count = static_cast<long long>(web_view_.screens().size());
    if (screen_index < 0 || screen_index >= screen_count) return "unavailable";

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
        options.host = def->make_host(site_, static_cast<int>(screen_index));
        options.saves_csv = def->saves_csv;
        window = web_view_.create_window(options);
    } catch (...) {
        return "unavailable";
    }

    {
        MutexLock lock(registry_mutex_);
        _child_windows.push_back({key, window});
    }
    follow_open_windows();
    ignoring_failure([&] {
        web_view_.on_closed(window, [this, key, file, screen_index, window] {
            on_page_closed(key, file, screen_index, window);
        });
    });
    return "opened";
}

void LauncherApi::on_page_closed(const std::string& key, const std::string& file,
                                 long long screen_index, WindowId window) {
    {
        MutexLock lock(registry_mutex_);
        const auto found = std::find_if(_child_windows.begin(), _child_windows.end(),
                                        [&](const ChildWindow& child) { return child.key == key; });
        if (found != _child_windows.end()) {
            // A newer window holds the key: its entry and its lit key stay.
            if (found->window != window) return;
            _child_windows.erase(found);
        }
    }
    follow_open_windows();
    const auto launcher = _window_ref();
    if (!launcher) return;
    const std::string script = "window.__resetButton && window.__resetButton('" + file + "', " +
                               std::to_string(screen_index) + ");";
    ignoring_failure([&] { web_view_.run_script(*launcher, script); });
}

void LauncherApi::follow_open_windows() {
    MutexLock awake_lock(awake_mutex_);
    bool any_open = false;
    {
        MutexLock lock(registry_mutex_);
        any_open = !_child_windows.empty();
    }
    if (any_open == awake_held_) return;
    awake_held_ = any_open;
    if (any_open) {
        keep_awake_.hold();
    } else {
        keep_awake_.release();
    }
}

void LauncherApi::close_launcher() {
    if (_shutting_down.exchange(true)) return;
    const auto launcher = _window_ref();
    std::vector<ChildWindow> snapshot;
    {
        MutexLock lock(registry_mutex_);
        snapshot = _child_windows;
    }
    shutdown_worker_ = std::thread(
        [this, launcher, snapshot = std::move(snapshot)] { shut_down(launcher, snapshot); });
}

void LauncherApi::shut_down(std::optional<WindowId> launcher,
                            std::vector<ChildWindow> page_windows) {
    for (const ChildWindow& child : page_windows) {
        ignoring_failure([&] { web_view_.destroy_window(child.window); });
    }
    {
        MutexLock lock(registry_mutex_);
        _child_windows.clear();
    }
    ignoring_failure([&] { shutdown_.stop_page_server(); });
    // The process ends without clean-up: journal entries still waiting are kept now.
    site_.journal().close();
    ignoring_failure([&] { shutdown_.release_instance(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (launcher) ignoring_failure([&] { web_view_.destroy_window(*launcher); });
    shutdown_.force_exit();
}

}  // namespace rr
