#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "page_calls/host_object.h"

namespace rr {

// The API a page kind's windows offer their page.
enum class PageApi { none, console, editor };

// Makes the API object of a new page window, on the screen with the given index, and answers it
// as the window's host object, which keeps it alive.
using MakeHost = std::function<HostObject(int screen_index)>;

// How the API objects of the page windows are made; `main` gives them over the one site.
struct PageApis {
    MakeHost console;  // the operator's console
    MakeHost editor;   // the translation editor

    // The host object of a new window whose page is offered `api`; none for PageApi::none.
    std::optional<HostObject> host_for(PageApi api, int screen_index) const;
};

// How the windows of one page kind are made.
struct AppDef {
    std::string kind;  // "edittranslate", "monitor" or "user"
    std::string title;
    std::string page;  // resource name of the page file
    int width = 0;
    int height = 0;
    PageApi api = PageApi::none;
    // The page saves its CSV exports and printouts into Documents (the console).
    bool saves_files = false;
};

// The page kinds the launcher can open.
extern const std::vector<AppDef> kAppDefs;

}  // namespace rr
