#include "webview/print_saver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include "webview/documents_file.h"
#include "webview/page_window.h"

namespace rr {

namespace {

// The page's own title as a file name, when it is a plain one.
QString printout_name(const QString& title) {
    const QString base = title.trimmed();
    const bool plain = !base.isEmpty() && QFileInfo(base).fileName() == base;
    return (plain ? base : QStringLiteral("print")) + QStringLiteral(".pdf");
}

// The pages' print styles ask for A4 with 12 mm margins (css/wheel-stats.css); the PDF's pages
// are laid out alike, whatever the system's paper.
QPageLayout a4_portrait() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

void print_to_documents(OriginBoundPage& page) {
    const std::optional<QFileInfo> file = reserve_in_documents(printout_name(page.title()));
    if (!file) {
        tell_page_saved(&page, false, QString());
        return;
    }
    page.printToPdf(file->absoluteFilePath(), a4_portrait());
}

}  // namespace

void save_printouts_to_documents(OriginBoundPage& page) {
    if (!page.saves_files()) return;
    QObject::connect(&page, &QWebEnginePage::printRequested, &page,
                     [&page] { print_to_documents(page); });
    QObject::connect(&page, &QWebEnginePage::pdfPrintingFinished, &page,
                     [&page](const QString& path, bool saved) {
                         // A print that failed leaves no empty reservation behind.
                         if (!saved && QFileInfo(path).size() == 0) QFile::remove(path);
                         tell_page_saved(&page, saved, QDir::toNativeSeparators(path));
                     });
}

}  // namespace rr
