#pragma once

namespace rr {

// The names the program and its pages share besides the host objects' operations: what the
// program sets, dispatches or calls on a page's `window`, and the marks it reads in a page's
// document. site/js/page-contract.mjs holds the same names for the pages; the test
// tests/pages/page-contract.test.mjs fails when the two differ or when a file of src/ or site/
// spells one of them out anywhere else.

// The property of `window` that holds a page's host object, one Promise-returning method per
// operation, once the bridge is connected (webview/bridge_script.h).
inline constexpr char kHostObject[] = "host";
// Dispatched on `window` as the host object appears.
inline constexpr char kHostReadyEvent[] = "hostready";
// Set true on `window` before any page script runs: the page is told of site changes by
// kSiteChangeEvent and reads its files again then, instead of keeping a request open to the page
// server, which costs the engine's network thread CPU for as long as it is open.
inline constexpr char kSiteChangeFlag[] = "rrSiteChangeEvents";
// Dispatched on `window` when files of the site changed; its detail lists their paths below the
// site folder ('/' between names), or is null when any may have changed.
inline constexpr char kSiteChangeEvent[] = "rr-site-change";
// Dispatched on `window` of a page that may save files once a file it handed over (a download, a
// printout) is saved or refused; its detail is {saved, path}.
inline constexpr char kDownloadSavedEvent[] = "hostdownload";
// The launcher page's function on `window` that darkens the key of a page window that closed,
// called with the window's kind and screen index.
inline constexpr char kResetKeyHook[] = "__resetButton";
// The attribute of a page's start script (js/page-start.mjs) that names the page's module.
inline constexpr char kPageModuleAttribute[] = "data-page-module";
// Set on the document element by the start script as it runs: a page whose start script names a
// module but never marks the document is loaded again.
inline constexpr char kPageStartedAttribute[] = "data-page-started";

}  // namespace rr
