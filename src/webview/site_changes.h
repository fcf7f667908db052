#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <atomic>
#include <filesystem>
#include <functional>

#include "storage/save_listener.h"

namespace rr {

// The event a page window receives when a file of the site may have changed, and the flag that
// tells a page it will receive it (set before any page script runs). Pages then read their files
// again at once instead of keeping a request open to the page server, which costs the engine's
// network thread CPU for as long as it is open.
inline constexpr char kSiteChangeEvent[] = "rr-site-change";
inline constexpr char kSiteChangeFlag[] = "rrSiteChangeEvents";

// Learns that a file of the site may have changed, from the program's own saves and appends (at
// once, on the saving thread) and from the platform's file-change notification for writers
// outside the program (the site folder, its languages and journal folders, the table file and
// the dictionaries), and calls `changed` on the GUI thread. A burst of changes that arrives
// before the GUI thread runs costs one call. Create and destroy it on the GUI thread.
class SiteChanges : public QObject {
  public:
    SiteChanges(std::filesystem::path site_dir, std::function<void()> changed);

  private:
    void schedule();
    void watch_site();

    std::filesystem::path site_dir_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    std::atomic<bool> scheduled_{false};
    // Last, so that it stops listening before anything it uses is gone.
    SaveListener save_listener_{[this] { schedule(); }};
};

}  // namespace rr
