#pragma once

#include <QString>

namespace rr {

// Name under which a window's host object is registered on its web channel.
inline constexpr const char* kHostChannelName = "rr_host";

// The script injected before any page script of a window with a host object: it connects the
// web channel, puts the page's host object on `window` (kHostObject, page_contract.h) with one
// Promise-returning method per operation and then dispatches kHostReadyEvent on `window`. The
// channel library stays private to the script.
QString bridge_script();

}  // namespace rr
