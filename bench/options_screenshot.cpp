// Draws the options dialog on one of its pages into a PNG, for the pictures of docs/
// (scripts/screenshot-sync-options). With --check it presses "Проверить" on the sync page
// first and waits for the answer. The password comes from ORVIK_SYNC_PASSWORD, as for
// orvik-tool sync, never from the command line.
//   options_screenshot OUT.png PAGE [--server URL --user NAME] [--check]

#include "app/options_form.h"
#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void wait(const std::function<bool()>& done, int limit_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: options_screenshot OUT.png PAGE [--server URL --user NAME] "
                             "[--check]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int page = std::atoi(argv[2]);
    orvik::option_values fields;
    bool check = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--server" && i + 1 < argc)
            fields.sync_server = platform::qt::from_qt(QString::fromUtf8(argv[++i]));
        else if (arg == "--user" && i + 1 < argc)
            fields.sync_user = platform::qt::from_qt(QString::fromUtf8(argv[++i]));
        else if (arg == "--check")
            check = true;
    }
    if (const char* password = std::getenv("ORVIK_SYNC_PASSWORD"))
        fields.sync_password = platform::qt::from_qt(QString::fromUtf8(password));
    fields.sync_enabled = !fields.sync_server.empty();

    orvik::TOptionsForm form("", "");
    form.show_fields(fields);
    if (page < 1 || page > form.PageControl1->count()) {
        std::fprintf(stderr, "no page %d\n", page);
        return 2;
    }
    form.PageControl1->setCurrentIndex(page - 1);
    form.show();
    if (check) {
        form.Button10->click();
        wait([&] { return form.Button10->isEnabled(); }, 20000);
    }
    wait([] { return false; }, 300); // the last paint
    if (!form.grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
