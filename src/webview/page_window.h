#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

namespace rr {

// Whether `url` lies on the origin of `home`.
bool same_origin(const QUrl& url, const QUrl& home);

// Whether a page window whose page is `home` may show `url`: for a page of the page server, only
// over http and only on home's origin; for a local file, only the files of home's own folder.
bool stays_on_page(const QUrl& url, const QUrl& home);

// A page that refuses every navigation `stays_on_page` does not allow (a link, a script, a
// dropped file), in every frame, so that a window never shows content from elsewhere. The engine
// commits a few navigations without asking (to about:blank); a page that ends up elsewhere so
// loads its home page again.
class OriginBoundPage : public QWebEnginePage {
  public:
    // `saves_files`: the page's own CSV exports and printouts may be saved (download_saver.h,
    // print_saver.h).
    OriginBoundPage(const QUrl& home, bool saves_files, QObject* parent);

    const QUrl& home() const { return home_; }
    bool saves_files() const { return saves_files_; }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

  private:
    QUrl home_;
    bool saves_files_;
};

// Gives every window of the application Qt's border in full screen on Windows (see
// PageWindow::show_fullscreen), also a native window Qt makes anew, where Qt has that default
// (6.8 and later); elsewhere nothing. Call once the application object exists.
void keep_border_in_full_screen();

// A top-level web-view window. It closes when its page calls window.close() and reports its own
// close, whatever caused it, through `on_close`.
class PageWindow : public QWebEngineView {
  public:
    explicit PageWindow(std::function<void()> on_close);

    // The windowed size; a window that is not resizable keeps exactly this size whenever it is
    // not full screen, however it left full screen (its own key, the system's snap shortcuts).
    void set_size(QSize size, bool resizable);
    void show_fullscreen();
    void toggle_fullscreen();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void()> on_close_;
    bool resizable_ = true;
    QSize size_;
};

}  // namespace rr
