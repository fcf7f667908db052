#include "webview/download_saver.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace rr {

namespace {

// `name` in `folder`, or "base (2).ext", "base (3).ext", ... when that is taken.
QString free_name(const QDir& folder, const QString& name) {
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    QString candidate = name;
    for (int n = 2; folder.exists(candidate); ++n)
        candidate = QString("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return candidate;
}

void tell_page(QWebEnginePage* page, bool saved, const QString& path) {
    const QJsonObject detail{{"saved", saved}, {"path", path}};
    page->runJavaScript("window.dispatchEvent(new CustomEvent('hostdownload', {detail: " +
                        QString::fromUtf8(QJsonDocument(detail).toJson(QJsonDocument::Compact)) +
                        "}));");
}

}  // namespace

void save_downloads_to_documents(QWebEngineProfile* profile) {
    QObject::connect(
        profile, &QWebEngineProfile::downloadRequested, profile,
        [](QWebEngineDownloadRequest* download) {
            const QString documents =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            QDir().mkpath(documents);
            const QDir folder(documents);
            download->setDownloadDirectory(folder.absolutePath());
            download->setDownloadFileName(free_name(folder, download->suggestedFileName()));
            const QPointer<QWebEnginePage> page = download->page();
            QObject::connect(
                download, &QWebEngineDownloadRequest::isFinishedChanged, download,
                [download, page] {
                    if (!download->isFinished() || !page) return;
                    const QString path = QDir::toNativeSeparators(
                        QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
                    tell_page(page,
                              download->state() == QWebEngineDownloadRequest::DownloadCompleted,
                              path);
                });
            download->accept();
        });
}

}  // namespace rr
