// The start-up peer: the least a program of the same Qt and WebKit does to show one window of a
// given size with a local page in it. startup_peer WIDTH HEIGHT PAGE: opens the window, loads the
// page, paints the window once the page is in, and exits 0 (1 when the page does not load).
#include <QApplication>
#include <QImage>
#include <QUrl>
#include <QWebView>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup_peer WIDTH HEIGHT PAGE\n");
        return 2;
    }
    QApplication app(argc, argv);
    QWebView view;
    view.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    int status = 1;
    QObject::connect(&view, &QWebView::loadFinished, [&](bool ok) {
        // The window's pixels drawn as they would reach the screen.
        QImage frame(view.size(), QImage::Format_RGB32);
        view.render(&frame);
        status = ok && !frame.isNull() ? 0 : 1;
        app.quit();
    });
    view.show();
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[3])));
    app.exec();
    return status;
}
