// The yardstick for start-up time: a Qt WebEngine program that shows one small page and ends
// at once, with no clean-up, as soon as it has loaded.

#include <QApplication>
#include <QWebEngineView>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [](bool) { std::_Exit(0); });
    view.setHtml(QStringLiteral("<!DOCTYPE html><html><body><p>ready</p></body></html>"));
    view.resize(160, 210);
    view.show();
    return QApplication::exec();
}
