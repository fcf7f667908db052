#include "webview/page_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QWindowStateChangeEvent>

#ifdef Q_OS_WIN
#include <QtGui/qpa/qplatformwindow_p.h>

#include <QWindow>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QtGui/private/qguiapplication_p.h>
#endif
#endif

namespace rr {

namespace {

// Windows paths ignore case.
#ifdef _WIN32
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

QString folder_of(const QUrl& file) {
    return QFileInfo(QDir::cleanPath(file.toLocalFile())).path();
}

}  // namespace

bool same_origin(const QUrl& url, const QUrl& home) {
    return url.scheme() == home.scheme() && url.host() == home.host() && url.port() == home.port();
}

bool stays_on_page(const QUrl& url, const QUrl& home) {
    if (home.isLocalFile()) {
        return url.isLocalFile() && folder_of(url).compare(folder_of(home), kPathCase) == 0;
    }
    return url.scheme() == QStringLiteral("http") && same_origin(url, home);
}

OriginBoundPage::OriginBoundPage(const QUrl& home, bool saves_files, QObject* parent)
    : QWebEnginePage(parent), home_(home), saves_files_(saves_files) {
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (!url.isEmpty() && !stays_on_page(url, home_)) setUrl(home_);
    });
}

bool OriginBoundPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return stays_on_page(url, home_);
}

PageWindow::PageWindow(std::function<void()> on_close) : on_close_(std::move(on_close)) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void PageWindow::set_size(QSize size, bool resizable) {
    size_ = size;
    resizable_ = resizable;
    if (resizable_) {
        resize(size_);
    } else {
        setFixedSize(size_);
    }
}

void keep_border_in_full_screen() {
#if defined(Q_OS_WIN) && QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    using QNativeInterface::Private::QWindowsApplication;
    if (auto* windows = qGuiApp->nativeInterface<QWindowsApplication>())
        windows->setHasBorderInFullScreenDefault(true);
#endif
}

void PageWindow::show_fullscreen() {
    // A fixed size would keep the window from filling the screen; it comes back when the window
    // leaves full screen (changeEvent).
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
#ifdef Q_OS_WIN
    // Windows does not compose other top-level windows over a full-screen window that draws with
    // OpenGL, as the web engine's does: without a border in full screen, the always-on-top
    // remote would vanish behind a full-screen page on its screen ("Qt for Windows - Specific
    // Issues"). The setting belongs to the native window, which winId() makes if need be; a
    // window Qt makes anew takes the application's default (keep_border_in_full_screen).
    winId();
    if (auto* native = windowHandle()->nativeInterface<QNativeInterface::Private::QWindowsWindow>())
        native->setHasBorderInFullScreen(true);
#endif
    showFullScreen();
}

void PageWindow::toggle_fullscreen() {
    if (isFullScreen()) {
        showNormal();
    } else {
        show_fullscreen();
    }
}

void PageWindow::changeEvent(QEvent* event) {
    QWebEngineView::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (before.testFlag(Qt::WindowFullScreen) && !isFullScreen()) set_size(size_, resizable_);
}

void PageWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (on_close_) {
        auto notify = std::move(on_close_);
        on_close_ = nullptr;
        notify();
    }
}

}  // namespace rr
