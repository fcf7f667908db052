#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/save_listener.h"

namespace rr {

// Learns which files of the site changed and calls `changed` on the GUI thread with their paths
// below the site folder ('/' between names):
// - a save or append of the program's own (told to the site's save listeners) names its file,
//   told once the GUI thread runs again: after a page's call that saved has returned, so the
//   caller has its reply before the shared renderer draws the change for the other pages, and a
//   round's table save and journal append cost one call, as do saves from other threads that
//   arrive before it runs;
// - for writers outside the program, the platform's file-change notification (the site folder,
//   its languages and journal folders, the table file and the dictionaries) has the folders
//   looked at again, and the files whose FileVersion (identity, time, size) differs from what is
//   known are told.
// Create and destroy it on the GUI thread.
class SiteChanges {
  public:
    using Changed = std::function<void(const std::vector<std::string>& files)>;
    SiteChanges(std::filesystem::path site_dir, SaveListeners& saves, Changed changed);
    ~SiteChanges();
    SiteChanges(const SiteChanges&) = delete;
    SiteChanges& operator=(const SiteChanges&) = delete;

  private:
    class Watcher;
    std::unique_ptr<Watcher> watcher_;
};

}  // namespace rr
