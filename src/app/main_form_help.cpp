// The main window's side of the feed list page, the source and failed-data views, the
// clipboard's feed, the help pages and the about box: the commands and where they stand
// in the menus. Each forwards to diagnostic_views.

#include "app/about_form.h"
#include "app/main_form.h"
#include "browse/diagnostic_views.h"
#include "core/program.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_web_view.h"
#include "session/session.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace orvik {

using platform::qt::text;

namespace {

QMenu* submenu(QWidget* owner, const QString& title) {
    for (QMenu* menu : owner->findChildren<QMenu*>())
        if (menu->title() == title)
            return menu;
    return nullptr;
}

// The entry after `entry` in `menu`; null at the end or when it is not there.
QAction* following(QMenu* menu, QAction* entry) {
    const QList<QAction*> entries = menu->actions();
    const auto at = entries.indexOf(entry);
    return at >= 0 && at + 1 < entries.size() ? entries[at + 1] : nullptr;
}

} // namespace

void TMainForm::build_help_actions() {
    auto& views = *views_;
    // The help's pages link to each other.
    platform::qt::qt_web_view::set_own_pages_dir(
        platform::qt::to_qt(find_help_dir(program_.core.program_dir)));
    make_action("ExportHTMLAction", text("Экспоритровать каналы (в HTML)"),
                QKeySequence("Ctrl+Alt+H"), [&views] { views.export_feed_list_page(); });
    make_action("TestAction", text("Показать список каналов"), QKeySequence("Ctrl+Alt+T"),
                [&views] { views.show_feed_list_page(); });
    make_action("ShowFeedSourceAction", text("Показать RSS файл канала"), {},
                [&views] { views.show_feed_source(); });
    make_action("N147", text("Показать сбойные данные"), {},
                [&views] { views.show_failed_data(); });
    make_action("RSS5", text("Показать сбойные данные как RSS"), {},
                [&views] { views.show_failed_data_as_feed(); });
    make_action("N145", text("Копировать сбойные данные"), {},
                [&views] { views.copy_failed_data(); });
    make_action("N156", text("Показать данные из буфера обмена"), {},
                [&views] { views.show_clipboard_feed(); });
    make_action("ShowHelpAction", text("Справка"), QKeySequence(Qt::Key_F1),
                [&views] { views.show_help(); });
    make_action("ShowAboutAction", text("О программе..."), QKeySequence("Ctrl+F1"),
                [this] { ShowAboutAction(); });
}

void TMainForm::build_help_menu() {
    if (QMenu* exchange = findChild<QMenu*>("ImportExportMenu"))
        exchange->insertAction(following(exchange, action("ExportOPML_UTF8Action")),
                               action("ExportHTMLAction"));
    if (QMenu* exchange = findChild<QMenu*>("TreeImportExportMenu"))
        exchange->addAction(action("ExportHTMLAction"));
    if (QMenu* debug = submenu(tree_menu_, text("Отладка"))) {
        // The failed data first; the source view beside the page's rereading; the clipboard
        // before the download log.
        QAction* first = debug->actions().value(0);
        debug->insertActions(first, {action("N147"), action("RSS5"), action("N145")});
        debug->insertSeparator(first);
        debug->insertAction(following(debug, action("ReReadRSSFileAction")),
                            action("ShowFeedSourceAction"));
        debug->insertAction(action("N161"), action("N156"));
        debug->insertSeparator(action("N161"));
    }
    QMenu* help = menuBar()->addMenu(text("&Справка"));
    help->setObjectName("HelpMenu");
    help->addAction(action("ShowHelpAction"));
    help->setDefaultAction(action("ShowHelpAction"));
    help->addSeparator();
    help->addAction(action("ShowAboutAction"));
}

void TMainForm::ShowAboutAction() {
    if (!AboutForm)
        AboutForm = new TAboutForm(*desktop_, views_->help_index(), this);
    AboutForm->show_modal();
}

} // namespace orvik
