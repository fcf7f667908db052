/*
 * Ties each page kind to its page, window size and API choice, and turns that choice into a host
 * object when a window is made.
 */
#include "launcher/app_defs.h"

#include "storage/site_layout.h"

namespace rr {

std::optional<HostObject> PageApis::host_for(PageApi api, int screen_index) const {
    switch (api) {
        case PageApi::console:
            return console(screen_index);
        case PageApi::editor:
            return editor(screen_index);
        case PageApi::none:
            // A page without an API, such as the monitor's, gets no host object.
            break;
    }
    return std::nullopt;
}

const std::vector<AppDef> kAppDefs = {
    {"edittranslate", "Translation Editor", kEditorPage, 1280, 800, PageApi::editor},
    {"monitor", "Monitor", kDisplayPage, 1280, 720, PageApi::none},
    {"user", "admin", kConsolePage, 1280, 720, PageApi::console, true},
};

}  // namespace rr
