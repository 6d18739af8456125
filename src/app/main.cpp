// The process entry: the program-wide objects, the main window, the message loop.

#include "app/close_signals.h"
#include "app/main_form.h"
#include "app/qt_translations.h"
#include "app/single_instance.h"
#include "core/program.h"
#include "core/version.h"
#include "platform/qt/catalogue/qt_catalogue.h"
#include "platform/qt/qt_web_view.h"
#include "session/session.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv) {
    orvik::close_signals::install();
    platform::qt::register_program_schemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Orvik RSS Aggregator");
    QApplication::setApplicationDisplayName("Orvik RSS Aggregator");
    try {
        const std::string program_dir = orvik::find_program_dir();
        const orvik::catalogue_outcome language =
            orvik::install_catalogue(orvik::program_language(program_dir), orvik::catalogue_dirs(),
                                     orvik::program_version, &application);
        if (!language.problem.empty())
            std::fprintf(stderr, "%s\n", language.problem.c_str());
        orvik::install_qt_translations(application, language.language);
        // An installed program keeps the user's files apart; the first start fills them in.
        if (const std::string installed = orvik::installed_data_dir(orvik::executable_dir());
            !installed.empty()) {
            std::error_code ignored;
            std::filesystem::create_directories(program_dir, ignored);
            orvik::provide_program_files(installed, program_dir);
        }
        orvik::single_instance instance(program_dir);
        if (!instance.owner()) {
            instance.ask_owner_to_come_forward();
            const QString text = orvik::single_instance::already_running_text(program_dir);
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            // A signal answers the box, as it would any dialog of the window.
            const orvik::close_signals closer([] {});
            QMessageBox::warning(nullptr, "Orvik RSS Aggregator", text);
            return 1;
        }
        orvik::session program(program_dir);
        // Listening before the window is built: a signal while a start notice waits for its
        // answer ends the program as well.
        orvik::TMainForm* built = nullptr;
        bool ending = false;
        orvik::close_signals closer([&built, &ending] {
            if (!built) {
                ending = true;
                return;
            }
            built->close_with_alt_held();
            if (!built->isVisible())
                QApplication::quit();
        });
        orvik::TMainForm form(program, QApplication::arguments().mid(1));
        built = &form;
        if (ending) {
            form.close_with_alt_held();
            return 0;
        }
        instance.set_come_forward([&form] { form.come_forward(); });
        form.show_at_start();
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
