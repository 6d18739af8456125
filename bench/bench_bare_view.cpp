// The web engine on its own: a bare view loading the HTML files named on the command line
// in turn, each to its load's end, then printing its process's resident memory in KB
// ("bare_view_resident N KB"). bench_window memory runs it on the window's own pages to
// tell what the window keeps beyond the engine.

#include "resident_memory.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QWebEngineView view;
    view.resize(1000, 700);
    view.show();
    int next = 1;
    const auto load_next = [&] {
        if (next < argc) {
            view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[next++])));
            return;
        }
        // As the window is measured: a moment after the last load.
        QTimer::singleShot(500, [&] {
            std::printf("bare_view_resident %ld KB\n", resident_kb());
            application.quit();
        });
    };
    QObject::connect(&view, &QWebEngineView::loadFinished, load_next);
    load_next();
    return application.exec();
}
