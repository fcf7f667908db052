#include "webview/documents_file.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QWebEnginePage>

#include "page_calls/page_contract.h"

namespace rr {

namespace {

// Numbered names tried beside a taken one before the save is given up.
constexpr int kMaxNumberedNames = 10000;

}  // namespace

std::optional<QFileInfo> reserve_in_documents(const QString& name) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    const QDir folder(documents);
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    QString candidate = name;
    for (int n = 2; n <= kMaxNumberedNames; ++n) {
        QFile file(folder.filePath(candidate));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return QFileInfo(folder.absoluteFilePath(candidate));
        }
        if (!file.exists()) return std::nullopt;  // not taken: the folder cannot be written
        candidate = QString("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    }
    return std::nullopt;
}

void tell_page_saved(QWebEnginePage* page, bool saved, const QString& path) {
    const QJsonObject detail{{"saved", saved}, {"path", path}};
    page->runJavaScript(
        QStringLiteral("window.dispatchEvent(new CustomEvent('%1', {detail: %2}));")
            .arg(QLatin1String(kDownloadSavedEvent),
                 QString::fromUtf8(QJsonDocument(detail).toJson(QJsonDocument::Compact))));
}

}  // namespace rr
