#include "webview/qt_web_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QScreen>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "base/mutex.h"
#include "page_calls/page_contract.h"
#include "storage/safe_file.h"
#include "storage/site_layout.h"
#include "storage/utf8_path.h"
#include "webview/bridge_script.h"
#include "webview/download_saver.h"
#include "webview/engine_flags.h"
#include "webview/host_bridge.h"
#include "webview/page_recovery.h"
#include "webview/page_window.h"
#include "webview/print_saver.h"
#include "webview/request_key_interceptor.h"
#include "webview/site_changes.h"

namespace rr {

namespace {

// A site-change event carries the table file's content up to this size.
constexpr std::size_t kLargestToldContent = 1 << 20;

// The file's text when it is whole UTF-8 of at most kLargestToldContent bytes; otherwise none,
// and the pages fetch the file and judge its bytes themselves, as they do any file they read.
std::optional<QString> told_content(const std::filesystem::path& file) {
    const Result<std::string> read = read_whole_file(file);
    if (!read.ok() || read.value().size() > kLargestToldContent) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text =
        utf8(QByteArrayView(read.value().data(), static_cast<qsizetype>(read.value().size())));
    if (utf8.hasError()) return std::nullopt;
    return text;
}

// Runs `work` on the GUI thread and hands back its answer or its exception.
template <typename Work>
auto on_gui_thread(Work work) -> decltype(work()) {
    using Answer = decltype(work());
    if (QThread::currentThread() == qApp->thread()) return work();
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Answer>) {
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                try {
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<Answer> answer;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                try {
                    answer = work();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) std::rethrow_exception(failure);
        return std::move(*answer);
    }
}

// A file inside the site directory becomes its URL on the page server, so that the pages share
// its origin. A page found elsewhere by resource lookup (beside the program) is shown as a local
// file; its window keeps to that file's folder (stays_on_page).
QUrl url_for_file(const std::filesystem::path& file, const SiteOrigin& site) {
    const std::filesystem::path absolute = std::filesystem::absolute(file).lexically_normal();
    const std::filesystem::path site_dir =
        std::filesystem::absolute(site.site_dir).lexically_normal();
    const std::filesystem::path relative = absolute.lexically_relative(site_dir);
    if (relative.empty() || *relative.begin() == "..") {
        return QUrl::fromLocalFile(QString::fromStdString(utf8_from_path(absolute)));
    }
    QUrl url(QString::fromStdString(site.origin));
    const std::u8string generic = relative.generic_u8string();
    url.setPath(
        QStringLiteral("/") + QString::fromUtf8(reinterpret_cast<const char*>(generic.data()),
                                                static_cast<qsizetype>(generic.size())),
        QUrl::DecodedMode);
    return url;
}

QUrl url_for(const PageLocation& location, const SiteOrigin& site) {
    if (const auto* url = std::get_if<PageUrl>(&location)) {
        return QUrl(QString::fromStdString(url->text));
    }
    return url_for_file(std::get<std::filesystem::path>(location), site);
}

QScreen* screen_at(int index) {
    const auto all = QGuiApplication::screens();
    if (index < 0 || index >= all.size())
        throw std::out_of_range("no screen " + std::to_string(index));
    return all.at(index);
}

void attach_host(OriginBoundPage& page, const HostObject& host) {
    auto* channel = new QWebChannel(&page);
    auto on_home_origin = [&page] { return same_origin(page.url(), page.home()); };
    channel->registerObject(QString::fromUtf8(kHostChannelName),
                            new HostBridge(host, on_home_origin, channel));
    page.setWebChannel(channel);

    QWebEngineScript script;
    script.setName(QStringLiteral("host-bridge"));
    script.setSourceCode(bridge_script());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
}

// Before any page script runs, the page learns that it will be told of site changes. A script of
// the page's own, since a renderer started again after a crash does not get the profile's.
void flag_site_change_events(QWebEnginePage& page) {
    QWebEngineScript script;
    script.setName(QStringLiteral("site-change-events"));
    script.setSourceCode(QStringLiteral("window.%1 = true;").arg(kSiteChangeFlag));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page.scripts().insert(script);
}

}  // namespace

struct QtWebView::Impl {
    SiteOrigin site;
    // The program reads no command line: Qt sees its name only, so options such as -platform,
    // -reverse or engine switches given to the program change nothing. Qt keeps both for the
    // application's lifetime.
    char name[16] = "roulette-remote";
    char* argv[2] = {name, nullptr};
    int argc = 1;
    std::unique_ptr<QApplication> app;
    Mutex mutex;
    std::map<WindowId, PageWindow*> windows GUARDED_BY(mutex);
    std::map<WindowId, std::vector<std::function<void()>>> handlers GUARDED_BY(mutex);
    std::vector<std::function<void()>> screen_handlers GUARDED_BY(mutex);
    WindowId next_id GUARDED_BY(mutex) = 1;

    // Runs on the GUI thread, in Qt's own signal: a removed screen's windows are still on it.
    void screens_changed() {
        std::vector<std::function<void()>> notify;
        {
            MutexLock lock(mutex);
            notify = screen_handlers;
        }
        for (auto& handler : notify) handler();
    }

    // The event is made in the page's own world, where its listeners can read the detail; no
    // files is sent as null. The table file, which every page shows, travels in the event as
    // well (`contents`), read as it is now: it was just flushed and put in place, since the
    // program tells a save once it is durable. So a page shows it without asking the page server,
    // whose requests each pass through this thread (the engine's request handling runs here) and
    // so waited behind the call that saved. The pages share one renderer, which reads and draws
    // for one page after another: pages without a host object (the display the players watch)
    // are told first, so that theirs are the first reads and draws of a change.
    void tell_pages_of_site_change(const std::vector<std::string>& files) {
        QJsonArray names;
        QJsonObject contents;
        for (const std::string& file : files) {
            names.append(QString::fromStdString(file));
            if (file == kTableFile) {
                if (const std::optional<QString> text = told_content(site.table_file))
                    contents.insert(QString::fromStdString(file), *text);
            }
        }
        const QString detail =
            files.empty() ? QStringLiteral("null")
                          : QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact));
        const QString script =
            QStringLiteral(
                "window.dispatchEvent(Object.assign(new CustomEvent('%1', {detail: %2}), "
                "{contents: %3}));")
                .arg(QLatin1String(kSiteChangeEvent), detail,
                     QString::fromUtf8(QJsonDocument(contents).toJson(QJsonDocument::Compact)));
        MutexLock lock(mutex);
        for (const bool has_host : {false, true}) {
            for (const auto& [id, view] : windows) {
                QWebEnginePage* page = view->page();
                if ((page->webChannel() != nullptr) == has_host) {
                    page->runJavaScript(script, QWebEngineScript::MainWorld);
                }
            }
        }
    }

    PageWindow& window(WindowId id) {
        MutexLock lock(mutex);
        const auto found = windows.find(id);
        if (found == windows.end()) throw std::runtime_error("the window is closed");
        return *found->second;
    }

    void closed(WindowId id) {
        std::vector<std::function<void()>> notify;
        {
            MutexLock lock(mutex);
            windows.erase(id);
            const auto found = handlers.find(id);
            if (found != handlers.end()) {
                notify = std::move(found->second);
                handlers.erase(found);
            }
        }
        for (auto& handler : notify) {
            try {
                handler();
            } catch (...) {
                // A notification's failure is its own; the window is closed either way.
            }
        }
    }

    // Gives `view` a new page for `url`, with its scripts and host object. The pages share one
    // renderer process; should it end (a crash, the system killing it), every window would stay
    // blank. After the window's pause, which grows while the renderer keeps ending before its
    // pages start, each window gets a new page that loads again: a page kept across the new
    // renderer does not always get its scripts back, and without them it has no host.
    void give_page(PageWindow& view, const QUrl& url, const WindowOptions& options,
                   const std::shared_ptr<RetryPause>& pause) {
        auto* page = new OriginBoundPage(url, options.saves_files, &view);
        QObject::connect(page, &QWebEnginePage::windowCloseRequested, &view, &QWidget::close);
        flag_site_change_events(*page);
        save_printouts_to_documents(*page);
        if (options.host) attach_host(*page, *options.host);
        QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &view, [=, this, &view] {
            QTimer::singleShot(pause->next(), page, [=, this, &view] {
                give_page(view, url, options, pause);
                view.setUrl(url);
                page->deleteLater();
            });
        });
        new PageRecovery(*page, url, pause);  // a child of the page, which owns it
        view.setPage(page);
    }

    WindowId create(const WindowOptions& options) {
        WindowId id = 0;
        {
            MutexLock lock(mutex);
            id = next_id++;
        }
        const QUrl url = url_for(options.location, site);
        auto* view = new PageWindow([this, id] { closed(id); });
        give_page(*view, url, options, std::make_shared<RetryPause>());

        Qt::WindowFlags flags = Qt::Window;
        if (!options.frame) flags |= Qt::FramelessWindowHint;
        if (options.on_top) flags |= Qt::WindowStaysOnTopHint;
        view->setWindowFlags(flags);
        view->setWindowTitle(QString::fromStdString(options.title));
        if (options.screen) view->setScreen(screen_at(*options.screen));
        view->set_size(QSize(options.width, options.height), options.resizable);
        if (options.position) view->move(options.position->x, options.position->y);
        {
            MutexLock lock(mutex);
            windows.emplace(id, view);
        }
        view->setUrl(url);
        if (options.fullscreen) {
            if (options.screen) view->setGeometry(screen_at(*options.screen)->geometry());
            view->show_fullscreen();
        } else {
            view->show();
        }
        return id;
    }
};

QtWebView::QtWebView(SiteOrigin site) : impl_(std::make_unique<Impl>()) {
    impl_->site = std::move(site);
    // Nothing is logged unless a developer asks for it: QT_LOGGING_RULES and QT_LOGGING_CONF
    // override these rules for the categories they name.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    // Qt runs the engine without its sandbox when this variable is set (as the tests do as root);
    // "0" is taken as not set, so that a zygote is never left out while a sandbox may be on.
    const QString no_sandbox = qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QByteArray::fromStdString(
                engine_flags(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").toStdString(),
                             !no_sandbox.isEmpty() && no_sandbox != QStringLiteral("0"))));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    impl_->app = std::make_unique<QApplication>(impl_->argc, impl_->argv);
    keep_border_in_full_screen();
    // Qt moves the windows of a removed screen onto another one once its signal has been
    // delivered, so the handlers run within it.
    QObject::connect(impl_->app.get(), &QGuiApplication::screenAdded, impl_->app.get(),
                     [impl = impl_.get()] { impl->screens_changed(); });
    QObject::connect(impl_->app.get(), &QGuiApplication::screenRemoved, impl_->app.get(),
                     [impl = impl_.get()] { impl->screens_changed(); });
    save_downloads_to_documents(QWebEngineProfile::defaultProfile());
    add_request_key(QWebEngineProfile::defaultProfile(),
                    QUrl(QString::fromStdString(impl_->site.origin)), impl_->site.request_key);
}

QtWebView::~QtWebView() = default;

std::vector<ScreenGeometry> QtWebView::screens() {
    return on_gui_thread([] {
        std::vector<ScreenGeometry> answer;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect area = screen->geometry();
            answer.push_back(
                {area.x(), area.y(), area.width(), area.height(), screen->name().toStdString()});
        }
        return answer;
    });
}

WindowId QtWebView::create_window(const WindowOptions& options) {
    return on_gui_thread([&] { return impl_->create(options); });
}

void QtWebView::destroy_window(WindowId window) {
    on_gui_thread([&] { impl_->window(window).close(); });
}

void QtWebView::run_script(WindowId window, const std::string& script) {
    on_gui_thread(
        [&] { impl_->window(window).page()->runJavaScript(QString::fromStdString(script)); });
}

void QtWebView::reload(WindowId window) {
    on_gui_thread([&] { impl_->window(window).page()->triggerAction(QWebEnginePage::Reload); });
}

void QtWebView::on_screens_changed(std::function<void()> handler) {
    MutexLock lock(impl_->mutex);
    impl_->screen_handlers.push_back(std::move(handler));
}

void QtWebView::on_closed(WindowId window, std::function<void()> handler) {
    MutexLock lock(impl_->mutex);
    if (!impl_->windows.contains(window)) throw std::runtime_error("the window is closed");
    impl_->handlers[window].push_back(std::move(handler));
}

void QtWebView::toggle_fullscreen(WindowId window) {
    on_gui_thread([&] { impl_->window(window).toggle_fullscreen(); });
}

void QtWebView::bring_to_front(WindowId window) {
    on_gui_thread([&] {
        PageWindow& view = impl_->window(window);
        if (view.isMinimized()) view.showNormal();
        view.raise();
        view.activateWindow();
    });
}

void QtWebView::tell_site_changed(const std::vector<std::string>& files) {
    on_gui_thread([&] { impl_->tell_pages_of_site_change(files); });
}

void QtWebView::run(const std::optional<std::filesystem::path>& icon) {
    if (icon) QApplication::setWindowIcon(QIcon(QString::fromStdString(utf8_from_path(*icon))));
    QApplication::exec();
}

}  // namespace rr
