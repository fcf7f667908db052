#include "webview/page_window.h"

#include <QCloseEvent>

namespace rr {

namespace {

bool same_origin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

}  // namespace

OriginBoundPage::OriginBoundPage(const QUrl& home, QObject* parent)
    : QWebEnginePage(parent), home_(home) {}

bool OriginBoundPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return same_origin(url, home_);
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

void PageWindow::show_fullscreen() {
    // A fixed size would keep the window from filling the screen.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    showFullScreen();
}

void PageWindow::toggle_fullscreen() {
    if (!isFullScreen()) {
        show_fullscreen();
        return;
    }
    showNormal();
    set_size(size_, resizable_);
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
