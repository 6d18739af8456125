// The web engine on its own: a bare view loading the HTML files named on the command line
// in turn, each to its load's end, then printing the time from the process's start to the
// first page's load finished ("bare_view_first_page N ms", what bench_window startup times
// for the window) and its process's resident memory in KB ("bare_view_resident N KB").
// bench_window memory runs it on the window's own pages to tell what the window keeps
// beyond the engine, startup_vs_bare.sh on the window's first page.

#include "resident_memory.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {
const auto process_start = std::chrono::steady_clock::now();
}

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
        if (next == 2)
            std::printf("bare_view_first_page %.1f ms\n",
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                  process_start)
                            .count());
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
