#include "webview/page_recovery.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <algorithm>

#include "page_calls/page_contract.h"

namespace rr {

namespace {

// Answers true when the page started, or is not one that starts through js/page-start.mjs
// (which marks the document as it runs).
QString page_started_check() {
    return QStringLiteral(
               "!document.querySelector('script[%1]') || "
               "document.documentElement.hasAttribute('%2')")
        .arg(QLatin1String(kPageModuleAttribute), QLatin1String(kPageStartedAttribute));
}

QUrl document_of(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFragment);
}

}  // namespace

std::chrono::milliseconds RetryPause::next() {
    const std::chrono::milliseconds now = pause_;
    pause_ = std::min(pause_ * 2, kLongest);
    return now;
}

PageRecovery::PageRecovery(QWebEnginePage& page, QUrl home, std::shared_ptr<RetryPause> pause)
    : QObject(&page), page_(page), home_(document_of(home)), pause_(std::move(pause)) {
    retry_.setSingleShot(true);
    deadline_.setSingleShot(true);
    deadline_.setInterval(kLoadDeadline);
    connect(&retry_, &QTimer::timeout, this,
            [this] { page_.triggerAction(QWebEnginePage::Reload); });
    connect(&deadline_, &QTimer::timeout, this, [this] {
        page_.triggerAction(QWebEnginePage::Stop);
        load_again();
    });
    connect(&page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& load) {
                switch (load.status()) {
                    case QWebEngineLoadingInfo::LoadStartedStatus:
                        // A load under way, whoever started it, replaces a waiting one.
                        retry_.stop();
                        deadline_.start();
                        return;
                    case QWebEngineLoadingInfo::LoadStoppedStatus:
                        // Another load took its place, or the deadline stopped it.
                        deadline_.stop();
                        return;
                    case QWebEngineLoadingInfo::LoadSucceededStatus:
                        deadline_.stop();
                        check_started();
                        return;
                    case QWebEngineLoadingInfo::LoadFailedStatus:
                        deadline_.stop();
                        if (document_of(load.url()) == home_) load_again();
                        return;
                }
            });
    // A new page takes this one's place (qt_web_view.cpp); nothing more is done for this one.
    connect(&page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        renderer_ended_ = true;
        retry_.stop();
        deadline_.stop();
        disconnect(&page_, nullptr, this, nullptr);
    });
}

void PageRecovery::load_again() {
    if (!renderer_ended_) retry_.start(pause_->next());
}

// Once a document has loaded, its module scripts have run.
void PageRecovery::check_started() {
    page_.runJavaScript(page_started_check(), [this](const QVariant& started) {
        // No answer at all: the page is going (its window closed, a new renderer).
        if (!started.isValid()) return;
        if (started.toBool()) {
            pause_->reset();
        } else {
            load_again();
        }
    });
}

}  // namespace rr
