// Roulette Remote: start-up, the launcher window, the event loop and the end of the process.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "desktop/single_instance.h"
#include "launcher/keep_awake.h"
#include "launcher/launcher_html.h"
#include "launcher/launcher_window.h"
#include "page_server/page_server.h"
#include "shell/dpi_awareness.h"
#include "shell/executable_dir.h"
#include "shell/instance_name.h"
#include "shell/process_exit.h"
#include "shell/startup_checks.h"
#include "site_state/site.h"
#include "storage/app_paths.h"
#include "storage/save_listener.h"
#include "storage/site_layout.h"
#include "storage/stale_temp_files.h"
#include "storage/table_dir.h"
#include "table/user_api.h"
#include "translations/edit_translate_api.h"
#include "webview/qt_web_view.h"
#include "webview/site_changes.h"

namespace {

std::optional<std::filesystem::path> icon_if_file(const std::filesystem::path& icon) {
    std::error_code error;
    if (std::filesystem::is_regular_file(icon, error)) return icon;
    return std::nullopt;
}

[[noreturn]] void run() {
    // The one site of the program: its files and what every window shares of them.
    rr::Site site(rr::make_app_paths(rr::executable_dir(), rr::table_dir_setting()));
    const rr::AppPaths& paths = site.paths();
    rr::fix_windows_dpi_awareness();

    const auto missing = rr::missing_pages(paths);
    if (!missing.empty()) rr::fatal_error(rr::missing_pages_message(missing, paths.site_dir));
    if (const rr::Status ready = rr::prepare_table_dir(paths); !ready.ok())
        rr::fatal_error(rr::table_dir_message(paths.table_dir, ready.message()));

    // A second start on these table files brings the running remote to the front and ends.
    const std::filesystem::path lock_file = rr::instance_lock_file(paths.table_dir);
    auto claim = rr::SingleInstance::claim(lock_file, rr::instance_name(paths.table_dir));
    switch (claim.outcome) {
        case rr::SingleInstance::Outcome::taken:
            break;
        case rr::SingleInstance::Outcome::handed_over:
            std::_Exit(0);
        case rr::SingleInstance::Outcome::holder_silent:
            rr::fatal_error(rr::silent_holder_message(lock_file));
        case rr::SingleInstance::Outcome::folder_in_the_way:
            rr::fatal_error(rr::lock_folder_message(lock_file));
    }
    const std::unique_ptr<rr::SingleInstance> instance = std::move(claim.instance);

    // Saves cut short by an earlier end of the program leave their temporary files behind.
    for (const auto& folder : {paths.table_dir, paths.json_file.parent_path(), paths.languages_dir})
        rr::remove_stale_temp_files(folder);
    // Journal entries an earlier run could not write go to the journal before any new one.
    site.journal().write_kept_entries();

    const std::optional<std::string> unwritten_launcher = rr::write_launcher_html(paths.table_dir);
    const rr::StaticServer server = rr::start_static_server(paths);
    if (unwritten_launcher) server.server->serve_launcher_page(*unwritten_launcher);
    // A save of the program's own answers the page server's held requests at once. Declared
    // after the site, so that it stops listening before the site goes, should start-up fail below.
    const rr::SaveListener server_hears_saves(
        site.listeners(), [page_server = server.server](const std::filesystem::path&) {
            page_server->site_file_saved();
        });
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port);

    rr::QtWebView web_view(
        rr::SiteOrigin{paths.site_dir, origin, server.server->request_key(), paths.json_file});
    // How a save reaches a page: the site tells its listeners, SiteChanges (which also sees the
    // changes other programs make) names the files, and the web view sends every page the
    // site-change event.
    const rr::SiteChanges site_changes(
        paths.table_dir, site.listeners(),
        [&web_view](const std::vector<std::string>& files) { web_view.tell_site_changed(files); });
    // Every console and editor window offers its page an API object of its own over the one site.
    // A console's changes are journalled under its screen, counted from 1 as people count them.
    rr::PageApis page_apis{
        [&site](int screen_index) {
            return rr::host_object_owning(std::make_shared<rr::UserApi>(site, screen_index + 1));
        },
        [&site](int) {
            return rr::host_object_owning(std::make_shared<rr::EditTranslateApi>(site));
        }};
    const std::unique_ptr<rr::KeepAwake> keep_awake = rr::make_system_keep_awake();
    rr::LauncherWindow launcher = rr::create_launcher_window(
        web_view, origin + "/" + rr::kLauncherPage, paths, std::move(page_apis),
        rr::ShutdownSteps{[page_server = server.server] { page_server->stop(); },
                          [&site] { site.journal().close(); }, [&instance] { instance->release(); },
                          rr::force_exit_process},
        *keep_awake);
    instance->listen([&web_view, &launcher] { rr::show_launcher_window(web_view, launcher); });
    web_view.run(icon_if_file(paths.icon_file));

    // Nothing is cleaned up: the page server and every background thread end with the process.
    // Only journal entries still waiting are kept for the next start.
    site.journal().close();
    std::_Exit(0);
}

}  // namespace

int main() {
    rr::bypass_proxy_for_loopback();
    try {
        run();
    } catch (const std::exception& failure) {
        // The server cannot bind, or no window can be made.
        rr::fatal_error(failure.what());
    }
}
