#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>

class QWebEnginePage;

namespace rr {

// The pause before a page window's page is loaded again: 1 s after the first failure in a row,
// doubling with each further one up to 30 s (as js/page-start.mjs's own), and 1 s again once the
// page has started. One per window, so that the page made for a new renderer goes on with its
// window's count.
class RetryPause {
  public:
    static constexpr std::chrono::milliseconds kFirst{1000};
    static constexpr std::chrono::milliseconds kLongest{30000};

    // Answers the pause to wait now; the next one is twice as long.
    std::chrono::milliseconds next();
    void reset() { pause_ = kFirst; }

  private:
    std::chrono::milliseconds pause_ = kFirst;
};

// Loads a window's page (its parent) again after the window's pause whenever its document did
// not come: a load that failed (an error status, a reset or refused connection, anything that
// has the engine show its error page), a load that did not finish within kLoadDeadline, or a
// page with a start script (js/page-start.mjs) that did not run. Nothing on a page could try
// again in these cases: its own scripts never ran.
class PageRecovery : public QObject {
  public:
    static constexpr std::chrono::milliseconds kLoadDeadline{30000};

    // `home`: the page's own document; failed loads of other addresses (navigations the window
    // refused) are not its failures.
    PageRecovery(QWebEnginePage& page, QUrl home, std::shared_ptr<RetryPause> pause);

  private:
    void load_again();
    void check_started();

    QWebEnginePage& page_;
    QUrl home_;
    std::shared_ptr<RetryPause> pause_;
    bool renderer_ended_ = false;
    QTimer retry_;
    QTimer deadline_;
};

}  // namespace rr
