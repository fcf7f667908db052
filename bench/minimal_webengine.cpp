// The yardstick for start-up time: a Qt WebEngine program that shows one small page and ends
// at once, with no clean-up, as soon as it has loaded. With RR_BENCH_STAY set it writes "loaded"
// instead and stays until it is ended: the yardstick for memory.

#include <QApplication>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    const bool stay = qEnvironmentVariableIsSet("RR_BENCH_STAY");
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [stay](bool) {
        if (!stay) std::_Exit(0);
        std::puts("loaded");
        std::fflush(stdout);
    });
    view.setHtml(QStringLiteral("<!DOCTYPE html><html><body><p>ready</p></body></html>"));
    view.resize(160, 210);
    view.show();
    return QApplication::exec();
}
