#include "webview/site_changes.h"

#include <QStringList>
#include <system_error>

#include "storage/utf8_path.h"

namespace fs = std::filesystem;

namespace rr {

namespace {

QString qt_path(const fs::path& path) {
    return QString::fromStdString(utf8_from_path(path));
}

}  // namespace

SiteChanges::SiteChanges(fs::path site_dir, std::function<void()> changed)
    : site_dir_(std::move(site_dir)), changed_(std::move(changed)) {
    const auto on_change = [this] {
        // A file replaced by a rename is no longer the one watched, and a new folder or
        // dictionary is not watched yet.
        watch_site();
        schedule();
    };
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, on_change);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, on_change);
    watch_site();
}

void SiteChanges::schedule() {
    if (scheduled_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first: a change during the call schedules the next one.
            scheduled_ = false;
            changed_();
        },
        Qt::QueuedConnection);
}

void SiteChanges::watch_site() {
    QStringList paths;
    for (const fs::path& folder : {site_dir_, site_dir_ / "languages", site_dir_ / "journal"}) {
        std::error_code error;
        if (!fs::is_directory(folder, error)) continue;
        paths << qt_path(folder);
        if (folder == site_dir_ / "journal") continue;  // appended only by the program
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().extension() == ".json") paths << qt_path(it->path());
        }
    }
    const QStringList watched = watcher_.files() + watcher_.directories();
    QStringList added;
    for (const QString& path : paths) {
        if (!watched.contains(path)) added << path;
    }
    if (!added.isEmpty()) watcher_.addPaths(added);
}

}  // namespace rr
