#include "webview/download_saver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <optional>

#include "webview/documents_file.h"
#include "webview/page_window.h"

namespace rr {

namespace {

// A CSV file the page made itself: the page may save its exports, the download is a blob of the
// page's own origin, and its name is a plain file name ending in ".csv".
bool is_own_csv_export(const QWebEngineDownloadRequest& download, const OriginBoundPage* page) {
    if (!page || !page->saves_files()) return false;
    const QUrl url = download.url();
    if (url.scheme() != QStringLiteral("blob")) return false;
    if (!same_origin(QUrl(url.path()), page->home())) return false;
    const QString name = download.suggestedFileName();
    return QFileInfo(name).fileName() == name && name.size() > 4 &&
           name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

void save_csv_export(QWebEngineDownloadRequest* download, OriginBoundPage* page) {
    // The engine writes the download into the file reserved for it.
    const std::optional<QFileInfo> file = reserve_in_documents(download->suggestedFileName());
    if (!file) {
        download->cancel();
        tell_page_saved(page, false, QString());
        return;
    }
    const QString path = QDir::toNativeSeparators(file->absoluteFilePath());
    download->setDownloadDirectory(file->absolutePath());
    download->setDownloadFileName(file->fileName());
    const QPointer<QWebEnginePage> told = page;
    QObject::connect(
        download, &QWebEngineDownloadRequest::isFinishedChanged, download, [download, told, path] {
            if (!download->isFinished()) return;
            const bool saved = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
            // A save that did not complete leaves no empty reservation behind.
            if (!saved && QFileInfo(path).size() == 0) QFile::remove(path);
            if (told) tell_page_saved(told, saved, path);
        });
    download->accept();
}

}  // namespace

void save_downloads_to_documents(QWebEngineProfile* profile) {
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) {
                         auto* page = dynamic_cast<OriginBoundPage*>(download->page());
                         if (is_own_csv_export(*download, page)) {
                             save_csv_export(download, page);
                         } else {
                             download->cancel();
                         }
                     });
}

}  // namespace rr
