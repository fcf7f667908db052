#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "storage/save_listener.h"

namespace rr {

// The event a page window receives when files of the site changed, and the flag that tells a
// page it will receive it (set before any page script runs). Pages then read their files again
// at once instead of keeping a request open to the page server, which costs the engine's network
// thread CPU for as long as it is open.
inline constexpr char kSiteChangeEvent[] = "rr-site-change";
inline constexpr char kSiteChangeFlag[] = "rrSiteChangeEvents";

// Learns which files of the site changed and calls `changed` on the GUI thread with their paths
// below the site folder ('/' between names):
// - a save or append of the program's own names its file; made on the GUI thread (a page's
//   call) it is told at once, so that pages read it while the call goes on; saves from other
//   threads that arrive before the GUI thread runs cost one call;
// - for writers outside the program, the platform's file-change notification (the site folder,
//   its languages and journal folders, the table file and the dictionaries) has the folders
//   looked at again, and the files whose time or size differ from what is known are told.
// Create and destroy it on the GUI thread.
class SiteChanges : public QObject {
  public:
    using Changed = std::function<void(const std::vector<std::string>& files)>;
    SiteChanges(std::filesystem::path site_dir, Changed changed);

  private:
    // What tells one content of a file from the next: its time (coarse: a few milliseconds on
    // Linux), its size and, where there is one, its file number, which a file replaced by a
    // rename never keeps.
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::uintmax_t file_number = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp_of(const std::filesystem::path& file);
    using Stamps = std::map<std::string, Stamp>;

    void saved(const std::filesystem::path& file);
    void schedule(std::string file);
    void look_at_site();
    Stamps site_stamps();
    std::string site_name(const std::filesystem::path& file) const;

    std::filesystem::path site_dir_;
    Changed changed_;
    QFileSystemWatcher watcher_;
    std::mutex mutex_;  // guards the three below
    Stamps stamps_;     // the site's files as last known
    bool scheduled_ = false;
    std::vector<std::string> files_;
    // Last, so that it stops listening before anything it uses is gone.
    SaveListener save_listener_{[this](const std::filesystem::path& file) { saved(file); }};
};

}  // namespace rr
