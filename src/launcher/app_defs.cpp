#include "launcher/app_defs.h"

#include <memory>

#include "table/user_api.h"
#include "translations/edit_translate_api.h"

namespace rr {

namespace {

// A new API object of class `Api`, offered to its window's page by operation name.
template <typename Api>
std::optional<HostObject> host_of(const AppPaths& paths) {
    auto api = std::make_shared<Api>(paths);
    return HostObject{Api::operation_names(),
                      [api](const std::string& operation, const json& args) {
                          return api->call(operation, args);
                      }};
}

std::optional<HostObject> no_host(const AppPaths&) {
    return std::nullopt;
}

}  // namespace

const std::vector<AppDef> APP_DEFS = {
    {"edittranslate", "Translation Editor", "edittranslate.html", 1280, 800,
     host_of<EditTranslateApi>},
    {"monitor", "Monitor", "monitor.html", 1280, 720, no_host},
    {"user", "admin", "user.html", 1280, 720, host_of<UserApi>},
};

}  // namespace rr
