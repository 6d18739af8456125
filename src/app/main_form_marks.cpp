// The read marks' commands (items, feeds, folders, everything read; the next unread item;
// the list of unread items only) and the feed list written soon after each change.

#include "app/main_form.h"

#include "browse/feed_viewer.h"
#include "content/ansi.h"
#include "core/program.h"
#include "manage/list_autosave.h"
#include "platform/qt/qt_text.h"
#include "session/session.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace orvik {

using platform::qt::text;

namespace {

// Binds each read-mark command to a call on the feed viewer, places the commands in the menus, and
// drives the saving of the feed list from a timer. The actions are looked up by name when the
// menus are filled, so build_marks_actions must run before add_marks_to_menus. The marking
// commands do not ask for a save themselves; the periodic tick is separate from them.
constexpr int list_tick_ms = 500;

} // namespace

void TMainForm::build_marks_actions() {
    // The handlers keep a reference to the viewer object itself, so viewer_ must be set before
    // this runs and must not be replaced while the actions exist.
    auto& viewer = *viewer_;
    make_action("MarkItemReadAction", text("Отметить как прочитанное"), {},
                [&viewer] { viewer.mark_selected_items(true); });
    make_action("MarkItemUnreadAction", text("Отметить как непрочитанное"), {},
                [&viewer] { viewer.mark_selected_items(false); });
    make_action(
        "MarkFeedReadAction", text("Отметить канал как прочитанный"), QKeySequence("Ctrl+Shift+K"),
        [&viewer] { viewer.mark_selected_feed_read(); },
        text("Отметить прочитанными все записи выбранного канала"));
    make_action(
        "MarkFolderReadAction", text("Отметить каталог как прочитанный"),
        QKeySequence("Ctrl+Shift+G"), [&viewer] { viewer.mark_selected_folder_read(); },
        text("Отметить прочитанными все записи каналов каталога"));
    make_action(
        "MarkAllReadAction", text("Отметить все как прочитанные"), QKeySequence("Ctrl+Shift+A"),
        [&viewer] { viewer.mark_all_read(); },
        text("Отметить прочитанными все записи всех каналов"));
    make_action(
        "ShowNextUnreadAction", text("Следующая непрочитанная запись"), QKeySequence("Ctrl+J"),
        [this, &viewer] {
            // A false result means there was no unread item to go to, and the status panel then
            // says so.
            if (!viewer.next_unread_item())
                set_status_panel(1, ansi("Непрочитанных записей нет"));
        },
        text("Перейти к следующей непрочитанной записи"));
    // Qt flips the check mark before it reports the trigger, so the handler reads the new state:
    // from unchecked, the first trigger passes true.
    auto* only_unread = make_action(
        "ShowOnlyUnreadAction", text("Только непрочитанные"), QKeySequence("Ctrl+Shift+U"),
        [this, &viewer] { viewer.set_only_unread(action("ShowOnlyUnreadAction")->isChecked()); });
    // Without this isChecked() would stay false and every trigger would switch the filter off.
    only_unread->setCheckable(true);
}

void TMainForm::add_marks_to_menus() {
    if (auto* feeds = menuBar()->findChild<QMenu*>("FeedsMenu")) {
        QAction* before = action("ShowUpdatedFeedsAction");
        feeds->insertActions(before, {action("ShowNextUnreadAction"), action("MarkFeedReadAction"),
                                      action("MarkFolderReadAction"), action("MarkAllReadAction")});
        // Inserted before the same action as the commands but after them, so the separator falls
        // between the new group and that action.
        feeds->insertSeparator(before);
    }
    list_menu_->insertActions(action("ShowNextItemAction"),
                              {action("MarkItemReadAction"), action("MarkItemUnreadAction"),
                               action("ShowNextUnreadAction"), action("ShowOnlyUnreadAction")});
    list_menu_->insertSeparator(action("ShowNextItemAction"));
    tree_menu_->insertActions(action("SortTreeAction"),
                              {action("MarkFeedReadAction"), action("MarkFolderReadAction"),
                               action("MarkAllReadAction")});
    tree_menu_->insertSeparator(action("SortTreeAction"));
}

void TMainForm::start_list_autosave() {
    list_saver_ = std::make_unique<list_autosave>(program_.feed_list);
    list_saver_->keep_place_in(program_.core.program_dir + tree_place_file_name);
    // Twice a second, so that a change is on disk within a second of it.
    auto* list_timer = new QTimer(this);
    // The timer belongs to the window and can outlive the saver, hence the test on each tick.
    connect(list_timer, &QTimer::timeout, this, [this] {
        if (list_saver_)
            list_saver_->tick();
    });
    list_timer->start(list_tick_ms);
}

} // namespace orvik
