#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "webview/web_view.h"

// A web view without windows: it records what the launcher asks of it and can be told to fail.
class FakeWebView : public rr::WebView {
  public:
    struct Window {
        rr::WindowOptions options;
        bool open = true;
        std::vector<std::function<void()>> handlers;
    };

    int screen_count = 2;  // side by side, "S0" at the left, unless screen_list is set
    std::optional<std::vector<rr::ScreenGeometry>> screen_list;
    bool fail_screens = false;
    bool fail_create = false;
    bool fail_subscribe = false;
    bool fail_destroy = false;
    bool hold_notifications = false;  // closes now, notifies on deliver_held()

    std::vector<rr::ScreenGeometry> screens() override {
        std::lock_guard lock(mutex_);
        if (fail_screens) throw std::runtime_error("screens unavailable");
        ++screen_queries;
        if (screen_list) return *screen_list;
        std::vector<rr::ScreenGeometry> screens;
        for (int index = 0; index < screen_count; ++index) {
            // Appended rather than `"S" + ...`, which GCC 12 at -O3 warns of wrongly (-Wrestrict).
            std::string name = "S";
            name += std::to_string(index);
            screens.push_back({index * 1280, 0, 1280, 720, name});
        }
        return screens;
    }

    rr::WindowId create_window(const rr::WindowOptions& options) override {
        std::lock_guard lock(mutex_);
        if (fail_create) throw std::runtime_error("no window");
        const rr::WindowId id = next_id_++;
        windows[id] = Window{options, true, {}};
        return id;
    }

    void destroy_window(rr::WindowId window) override {
        {
            std::lock_guard lock(mutex_);
            log.push_back("destroy " + std::to_string(window));
            if (fail_destroy) throw std::runtime_error("cannot destroy");
        }
        close_by_hand(window);
    }

    void run_script(rr::WindowId window, const std::string& script) override {
        std::lock_guard lock(mutex_);
        scripts.emplace_back(window, script);
    }

    void reload(rr::WindowId window) override {
        std::lock_guard lock(mutex_);
        log.push_back("reload " + std::to_string(window));
    }

    void on_screens_changed(std::function<void()> handler) override {
        std::lock_guard lock(mutex_);
        screen_handlers_.push_back(std::move(handler));
    }

    // The screens are now `screens`, and the toolkit says so.
    void change_screens(std::vector<rr::ScreenGeometry> screens) {
        std::vector<std::function<void()>> notify;
        {
            std::lock_guard lock(mutex_);
            screen_list = std::move(screens);
            notify = screen_handlers_;
        }
        for (auto& handler : notify) handler();
    }

    void on_closed(rr::WindowId window, std::function<void()> handler) override {
        std::lock_guard lock(mutex_);
        if (fail_subscribe) throw std::runtime_error("cannot subscribe");
        windows.at(window).handlers.push_back(std::move(handler));
    }

    void toggle_fullscreen(rr::WindowId window) override {
        std::lock_guard lock(mutex_);
        toggled.push_back(window);
    }

    void bring_to_front(rr::WindowId window) override {
        std::lock_guard lock(mutex_);
        if (!windows.at(window).open) throw std::runtime_error("the window is closed");
        log.push_back("front " + std::to_string(window));
    }

    // The launcher never tells pages of site changes; main wires that to the site's listeners.
    void tell_site_changed(const std::vector<std::string>&) override {}

    void run(const std::optional<std::filesystem::path>&) override {}

    // Adds an entry to the log of destroys and shutdown steps, from any thread.
    void note(const std::string& entry) {
        std::lock_guard lock(mutex_);
        log.push_back(entry);
    }

    // Closes a window as its user would, and notifies unless notifications are held.
    void close_by_hand(rr::WindowId window) {
        std::vector<std::function<void()>> notify;
        {
            std::lock_guard lock(mutex_);
            Window& closing = windows.at(window);
            closing.open = false;
            notify = std::move(closing.handlers);
            closing.handlers.clear();
            if (hold_notifications) {
                for (auto& handler : notify) held_.push_back(std::move(handler));
                return;
            }
        }
        for (auto& handler : notify) handler();
    }

    void deliver_held() {
        std::vector<std::function<void()>> notify;
        {
            std::lock_guard lock(mutex_);
            notify.swap(held_);
        }
        for (auto& handler : notify) handler();
    }

    std::vector<rr::WindowId> open_windows() {
        std::lock_guard lock(mutex_);
        std::vector<rr::WindowId> open;
        for (const auto& [id, window] : windows) {
            if (window.open) open.push_back(id);
        }
        return open;
    }

    std::map<rr::WindowId, Window> windows;
    std::vector<std::pair<rr::WindowId, std::string>> scripts;
    std::vector<rr::WindowId> toggled;
    std::vector<std::string> log;
    int screen_queries = 0;

  private:
    std::mutex mutex_;
    std::vector<std::function<void()>> held_;
    std::vector<std::function<void()>> screen_handlers_;
    rr::WindowId next_id_ = 1;
};
