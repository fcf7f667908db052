#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

namespace rr {

// A page that refuses every navigation away from its first URL's origin, so that content from
// elsewhere never reaches a window whose page can call the host.
class OriginBoundPage : public QWebEnginePage {
  public:
    OriginBoundPage(const QUrl& home, QObject* parent);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

  private:
    QUrl home_;
};

// A top-level web-view window. It closes when its page calls window.close() and reports its own
// close, whatever caused it, through `on_close`.
class PageWindow : public QWebEngineView {
  public:
    explicit PageWindow(std::function<void()> on_close);

    // The windowed size; a window that is not resizable keeps exactly this size when windowed.
    void set_size(QSize size, bool resizable);
    void show_fullscreen();
    void toggle_fullscreen();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void()> on_close_;
    bool resizable_ = true;
    QSize size_;
};

}  // namespace rr
