#include "launcher/app_defs.h"

#include <memory>

#include "table/user_api.h"
#include "translations/edit_translate_api.h"

namespace rr {

namespace {

// Offers an API object to its window's page; the host object keeps the API object alive.
template <typename Api>
HostObject offer(std::shared_ptr<Api> api) {
    HostObject host = api->host_object();
    host.call = [api, call = std::move(host.call)](const std::string& operation, const json& args) {
        return call(operation, args);
    };
    return host;
}

std::optional<HostObject> editor_host(Site& site, int) {
    return offer(std::make_shared<EditTranslateApi>(site));
}

// The console's changes are journalled under its screen, counted from 1 as people count them.
std::optional<HostObject> console_host(Site& site, int screen_index) {
    return offer(std::make_shared<UserApi>(site, screen_index + 1));
}

std::optional<HostObject> no_host(Site&, int) {
    return std::nullopt;
}

}  // namespace

const std::vector<AppDef> kAppDefs = {
    {"edittranslate", "Translation Editor", "edittranslate.html", 1280, 800, editor_host},
    {"monitor", "Monitor", "monitor.html", 1280, 720, no_host},
    {"user", "admin", "user.html", 1280, 720, console_host, true},
};

}  // namespace rr
