// Sends the notice of a refresh that brought items to three feeds, one titled with markup,
// through the program's own notice path to the session bus's notification service; ends
// a few seconds later, or at once when none took it (scripts/screenshot-notice photographs it).
//   notice_screenshot

#include "browse/new_items_notice.h"
#include "content/ansi.h"
#include "platform/desktop_notices.h"
#include "platform/qt/qt_notice_service.h"
#include "platform/qt/qt_text.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    orvik::new_items_notice made;
    made.add(orvik::ansi("Новости науки"), 4, 0);
    made.add("<b>Bold</b> & <img src=\"file:///usr/share/icons/hicolor/48x48/apps/x.png\">", 2, 1);
    made.add(orvik::ansi("Zürich Café — Ελληνικά"), 1, 2);
    const orvik::new_items_notice::text text = made.take();
    platform::qt::qt_notice_service service;
    platform::desktop_notices notices(&service, [&](const platform::notice&) {
        std::fprintf(stderr, "no notification service took the notice\n");
        application.exit(1);
    });
    notices.show({platform::qt::to_qt(text.title).toStdString(),
                  platform::qt::to_qt(text.body).toStdString()});
    // A service that took the notice says nothing more: the refusal comes well before this.
    QTimer::singleShot(3000, &application, [&] { application.exit(0); });
    return application.exec();
}
