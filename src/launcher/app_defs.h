#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "page_calls/host_object.h"
#include "site_state/site.h"

namespace rr {

// How the windows of one page kind are made.
struct AppDef {
    std::string kind;  // "edittranslate", "monitor" or "user"
    std::string title;
    std::string page;  // resource name of the page file
    int width = 0;
    int height = 0;
    // Makes a fresh host object for a new window on the screen with the given index; none for a
    // page that is given no API.
    std::function<std::optional<HostObject>(Site& site, int screen_index)> make_host;
    // The page saves its CSV exports and printouts into Documents (the console).
    bool saves_files = false;
};

// The page kinds the launcher can open.
extern const std::vector<AppDef> kAppDefs;

}  // namespace rr
