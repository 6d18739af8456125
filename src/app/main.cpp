// The process entry: the program-wide objects, the main window, the message loop.

#include "app/close_signals.h"
#include "app/main_form.h"
#include "platform/qt/qt_web_view.h"
#include "session/session.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <exception>

int main(int argc, char** argv) {
    orvik::close_signals::install();
    platform::qt::register_program_schemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Orvik RSS Aggregator");
    QApplication::setApplicationDisplayName("Orvik RSS Aggregator");
    try {
        orvik::session program(orvik::find_program_dir());
        orvik::TMainForm form(program, QApplication::arguments().mid(1));
        orvik::close_signals closer([&form] {
            form.close_with_alt_held();
            if (!form.isVisible())
                QApplication::quit();
        });
        if (!form.starts_minimized()) {
            // Without a window manager to maximise it, the window takes the screen itself.
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                form.setGeometry(screen->availableGeometry());
            form.showMaximized();
        }
        QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Orvik RSS Aggregator", QString::fromUtf8(error.what()));
        return 1;
    } catch (...) {
        QMessageBox::critical(nullptr, "Orvik RSS Aggregator", QString());
        return 1;
    }
    return 0;
}
