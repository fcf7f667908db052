#include "webview/site_changes.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <map>
#include <system_error>

#include "base/mutex.h"
#include "storage/file_version.h"
#include "storage/site_layout.h"
#include "storage/utf8_path.h"

namespace fs = std::filesystem;

namespace rr {

namespace {

QString qt_path(const fs::path& path) {
    return QString::fromStdString(utf8_from_path(path));
}

}  // namespace

// The work of SiteChanges, a Qt object of the GUI thread.
class SiteChanges::Watcher : public QObject {
  public:
    Watcher(fs::path site_dir, SaveListeners& saves, Changed changed);

  private:
    // What tells one content of a file from the next: its time (coarse: a few milliseconds on
    // Linux), its size and its file number, which a file replaced by a rename never keeps.
    using Versions = std::map<std::string, FileVersion>;

    void saved(const fs::path& file);
    void schedule(std::string file);
    void look_at_site();
    Versions site_versions();
    std::string site_name(const fs::path& file) const;

    fs::path site_dir_;
    Changed changed_;
    QFileSystemWatcher watcher_;
    Mutex mutex_;
    Versions versions_ GUARDED_BY(mutex_);  // the site's files as last known
    bool scheduled_ GUARDED_BY(mutex_) = false;
    std::vector<std::string> files_ GUARDED_BY(mutex_);
    // Last, so that it stops listening before anything it uses is gone.
    SaveListener save_listener_;
};

SiteChanges::SiteChanges(fs::path site_dir, SaveListeners& saves, Changed changed)
    : watcher_(std::make_unique<Watcher>(std::move(site_dir), saves, std::move(changed))) {}

SiteChanges::~SiteChanges() = default;

SiteChanges::Watcher::Watcher(fs::path site_dir, SaveListeners& saves, Changed changed)
    : site_dir_(fs::absolute(site_dir).lexically_normal()),
      changed_(std::move(changed)),
      save_listener_(saves, [this](const fs::path& file) { saved(file); }) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &Watcher::look_at_site);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &Watcher::look_at_site);
    // Under the lock: the listener is live already, and a save on another thread may come now.
    const MutexLock lock(mutex_);
    versions_ = site_versions();
}

std::string SiteChanges::Watcher::site_name(const fs::path& file) const {
    const fs::path relative = fs::absolute(file).lexically_normal().lexically_relative(site_dir_);
    if (relative.empty() || *relative.begin() == "..") return {};
    try {
        const std::u8string generic = relative.generic_u8string();
        return std::string(reinterpret_cast<const char*>(generic.data()), generic.size());
    } catch (const std::system_error&) {
        return {};  // a Windows name UTF-8 cannot carry: no page can ask for that file
    }
}

void SiteChanges::Watcher::saved(const fs::path& file) {
    std::string name = site_name(file);
    if (name.empty()) return;  // no page can read it
    const FileVersion version = version_of(file);
    {
        // Known, so that the notification of this very save tells nothing again.
        MutexLock lock(mutex_);
        versions_[name] = version;
    }
    schedule(std::move(name));
}

void SiteChanges::Watcher::schedule(std::string file) {
    MutexLock lock(mutex_);
    if (std::find(files_.begin(), files_.end(), file) == files_.end()) {
        files_.push_back(std::move(file));
    }
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            std::vector<std::string> changed;
            {
                // Taken first: a change during the call schedules the next one.
                MutexLock taken(mutex_);
                changed.swap(files_);
                scheduled_ = false;
            }
            changed_(changed);
        },
        Qt::QueuedConnection);
}

void SiteChanges::Watcher::look_at_site() {
    Versions now = site_versions();
    std::vector<std::string> changed;
    {
        MutexLock lock(mutex_);
        for (const auto& [name, version] : now) {
            const auto known = versions_.find(name);
            if (known == versions_.end() || !(known->second == version)) changed.push_back(name);
        }
        for (const auto& [name, version] : versions_) {
            if (!now.contains(name)) changed.push_back(name);
        }
        versions_ = std::move(now);
    }
    if (!changed.empty()) changed_(changed);
}

// Versions of the files in the site folder and its languages and journal folders; watches those
// folders and the JSON files in the first two (a file replaced by a rename is no longer the one
// watched, and a new folder or dictionary is not watched yet).
SiteChanges::Watcher::Versions SiteChanges::Watcher::site_versions() {
    Versions versions;
    QStringList paths;
    const fs::path journal = site_dir_ / kJournalFolder;
    for (const fs::path& folder : {site_dir_, site_dir_ / kDictionariesFolder, journal}) {
        std::error_code error;
        if (!fs::is_directory(folder, error)) continue;
        paths << qt_path(folder);
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code stat_error;
            if (!it->is_regular_file(stat_error)) continue;
            std::string name = site_name(it->path());
            if (name.empty()) continue;
            versions.emplace(std::move(name), version_of(it->path()));
            // The journal is appended to by the program alone.
            if (folder != journal && it->path().extension() == kDictionaryExtension) {
                paths << qt_path(it->path());
            }
        }
    }
    const QStringList watched = watcher_.files() + watcher_.directories();
    QStringList added;
    for (const QString& path : paths) {
        if (!watched.contains(path)) added << path;
    }
    if (!added.isEmpty()) watcher_.addPaths(added);
    return versions;
}

}  // namespace rr
