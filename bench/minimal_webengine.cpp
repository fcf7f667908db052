// The yardstick for start-up time: a Qt WebEngine program that shows one small page and ends
// at once, with no clean-up, as soon as it has loaded. With RR_BENCH_STAY set it writes "loaded"
// instead and stays until it is ended: the yardstick for memory. With RR_BENCH_FULL_SCREENS set
// as well, the same page is also shown full screen on every screen, as the program's windows are.

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QByteArray page("<!DOCTYPE html><html><body><p>ready</p></body></html>");
    const bool full_screens = qEnvironmentVariableIsSet("RR_BENCH_FULL_SCREENS");
    // On full screens too, the windows show one file, one site as the program's pages are, so
    // that the engine gives them one renderer as it does the program's.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("page.html")));
    if (full_screens && !(file.open(QIODevice::WriteOnly) && file.write(page) == page.size())) {
        std::fputs("cannot write the page\n", stderr);
        return 1;
    }
    file.close();
    const auto show_page = [&](QWebEngineView& view) {
        if (full_screens) {
            view.load(QUrl::fromLocalFile(file.fileName()));
        } else {
            view.setHtml(QString::fromUtf8(page));
        }
    };

    QWebEngineView view;
    const bool stay = qEnvironmentVariableIsSet("RR_BENCH_STAY");
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [stay](bool) {
        if (!stay) std::_Exit(0);
        std::puts("loaded");
        std::fflush(stdout);
    });
    show_page(view);
    view.resize(160, 210);
    view.show();
    std::vector<std::unique_ptr<QWebEngineView>> full_screen;
    if (full_screens) {
        for (QScreen* screen : QGuiApplication::screens()) {
            auto& window = full_screen.emplace_back(std::make_unique<QWebEngineView>());
            show_page(*window);
            window->setScreen(screen);
            window->move(screen->geometry().topLeft());
            window->showFullScreen();
        }
    }
    return QApplication::exec();
}
