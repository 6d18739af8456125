// The main window's commands over the feed list: the feed dialog's commands, deleting,
// pausing, sorting, list files, and the tree's keys for them.

#include "app/extract_feed_form.h"
#include "app/feed_form.h"
#include "app/import_feed_form.h"
#include "app/main_form.h"

#include "browse/feed_viewer.h"
#include "feeds/feed_node.h"
#include "manage/feed_discovery.h"
#include "manage/feed_import.h"
#include "manage/feed_list_commands.h"
#include "manage/move_node.h"
#include "net/refresh_control.h"
#include "platform/qt/feed_tree_model.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_text.h"
#include "session/session.h"

#include <QAction>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyle>
#include <QTreeView>

namespace orvik {

using platform::qt::text;

// Builds the commands that change the feed list and carries out what the user drops on the window
// or types in the tree. The dialogs are made before the objects that take references to them, and
// feed_commands_ before discovery, which works through it. Menu commands, tree keys and drops
// mostly end in the same feed_commands_ object; keys get there by triggering the named action,
// drops by calling it directly. Moving nodes inside the tree goes to drop_selection_on instead.
void TMainForm::build_manage_actions() {
    FeedForm = new TFeedForm(this);
    feed_list_parts parts = program_.feed_list_context(feed_tree_, *desktop_, *FeedForm);
    // Set before the commands are made, since the parts are handed over in their constructor.
    parts.status = [this](int panel, const std::string& text) { set_status_panel(panel, text); };
    feed_commands_ = std::make_unique<feed_list_commands>(parts);
    // The filter on the view catches keys; the one on the window catches drops that land outside
    // the tree. Drops on the tree come through its viewport, whose filter build_window installs.
    TreeView1->installEventFilter(this);
    TreeView1->setDragEnabled(true);
    TreeView1->setAcceptDrops(true);
    TreeView1->setDragDropMode(QAbstractItemView::DragDrop);
    setAcceptDrops(true);
    installEventFilter(this);

    auto& commands = *feed_commands_;
    make_action("NewFeedAction", text("Новый канал"), {}, [&commands] {
        commands.new_feed();
    })->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    make_action("NewFolderAction", text("Новый каталог"), {}, [&commands] {
        commands.new_folder();
    })->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    make_action("ShowFeedPropertyAction", text("Свойства"), QKeySequence("Ctrl+P"),
                [this, &commands] {
                    // The tab, the window title and a folder's page show the new name.
                    if (commands.show_properties())
                        viewer_->show_node(feed_tree_.selected(), false);
                });
    make_action("DeleteFeedAction", text("Удалить"), {}, [&commands] {
        commands.delete_selected();
    })->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    make_action("StateChangeAction", text("Изменить состояние"), QKeySequence("Ctrl+Alt+S"),
                [&commands] { commands.change_state(); })
        ->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    make_action("SortTreeAction", text("Сортировать"), {}, [&commands] { commands.sort(); });
    // A bare switch: triggering it does nothing but flip the check mark, which the selection
    // handler below reads at each change.
    make_action("TreeAutoExpandAction", text("Автосвертывание"), {}, [] {})->setCheckable(true);
    // With automatic expansion the selected node opens and the other branches close.
    connect(tree_model_, &platform::qt::feed_tree_model::tree_selection_changed, this, [this] {
        platform::tree_node* node = feed_tree_.selected();
        if (!node || !action("TreeAutoExpandAction")->isChecked())
            return;
        // Climbs from the selected node to the top level and closes the open siblings at each
        // step, sparing the path itself. With A holding A1 and A2 beside a top-level B, selecting
        // A2 closes A1, then B, and leaves A open.
        for (platform::tree_node* level = node; level; level = level->parent()) {
            // A top-level node has no parent to ask for its first child, so the tree supplies the
            // first sibling.
            platform::tree_node* first =
                level->parent() ? level->parent()->first_child() : feed_tree_.first();
            for (platform::tree_node* other = first; other; other = other->next_sibling())
                if (other != level && other->expanded())
                    set_node_open(*other, false);
        }
        if (node->has_children())
            set_node_open(*node, true);
    });
    make_action("ClearMarkingAction", text("Убрать отметки"), QKeySequence("Ctrl+Alt+M"),
                [&commands] { commands.clear_marking(); });
    make_action("OpenOPMLAction", text("&Открыть файл каналов..."), {}, [this, &commands] {
        if (commands.open_feed_list())
            viewer_->show_node(feed_tree_.selected(), true);
    });
    make_action("ExportOPMLAction", text("Экспоритровать каналы (в OPML)"),
                QKeySequence("Ctrl+Alt+E"), [&commands] { commands.export_feed_list(false); });
    make_action("ExportOPML_UTF8Action", text("Экспоритровать каналы (в OPML) UTF-8"), {},
                [&commands] { commands.export_feed_list(true); });
    ExtractFeedForm = new TExtractFeedForm(this);
    discovery_ = std::make_unique<feed_discovery>(commands, *desktop_, *ExtractFeedForm);
    make_action("ExtractFeedAction", text("Извлечь ссылки из HTML файла"), {},
                [this] { discovery_->from_file(); });
    make_action("ExtractFeedFromBufferAction", text("Извлечь ссылки из буфера обмена"), {},
                [this] { discovery_->from_clipboard(); });
    // The callbacks read ImportFeedForm when they run, not when they are made: the member gets its
    // value only after the constructor returns. Inserting the selection goes through the feed
    // commands, inserting everything goes straight into the program's list.
    ImportFeedForm = new TImportFeedForm(
        *desktop_, [this] { ImportFeedForm->import().insert_selected(*feed_commands_, *desktop_); },
        [this] { ImportFeedForm->import().insert_all(program_.feed_list); }, this);
    make_action("ImportFeedAction", text("Импортировать каналы (из OPML)"),
                QKeySequence("Ctrl+Alt+I"), [this] { ImportFeedForm->show_like(*TreeView1); });
    make_action("SaveOpmlAction", text("Сохранить список каналов"), QKeySequence("Ctrl+S"),
                [&commands] { commands.save(); });
}

namespace {

// A dropped address: the plain text, or the first URL as its text.
std::string dropped_text(const QMimeData& data) {
    // Text made only of blanks counts as none, so a drop with such text and a URL still yields the
    // URL. An empty result tells drop_event that there is nothing to use.
    if (data.hasText() && !data.text().trimmed().isEmpty())
        return platform::qt::from_qt(data.text().trimmed());
    if (data.hasUrls() && !data.urls().isEmpty())
        return platform::qt::from_qt(data.urls().front().toString());
    return {};
}

} // namespace

// Nodes dragged from a tree move the main tree's selection onto the node under the drop;
// a text dropped on the tree starts a new feed, one dropped elsewhere opens a tab.
bool TMainForm::drop_event(QObject* watched, QEvent* event) {
    const bool on_tree = watched == TreeView1->viewport();
    // A drag has to be accepted on entering and while moving, or Qt delivers no drop. Both events
    // derive from QDropEvent, so the cast holds for either.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        // The source is null when the drag comes from another program, and the cast then gives
        // null as well.
        const bool from_tree = qobject_cast<QTreeView*>(drag->source()) != nullptr;
        if ((on_tree && from_tree) || !dropped_text(*drag->mimeData()).empty()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    drop->acceptProposedAction();
    // Comes before the general case for trees, which would move the main tree's own selection
    // rather than insert the feeds chosen in the import dialog.
    if (on_tree && ImportFeedForm && drop->source() == ImportFeedForm->TreeView1) {
        // Must follow acceptProposedAction, which sets the action itself. Item views remove the
        // dragged rows after a move, and reporting no action prevents that.
        drop->setDropAction(Qt::IgnoreAction);
        ImportFeedForm->import().insert_selected(*feed_commands_, *desktop_);
        return true;
    }
    if (on_tree && qobject_cast<QTreeView*>(drop->source())) {
        drop->setDropAction(Qt::IgnoreAction); // the model is ours: nothing is removed
        platform::tree_node* target =
            tree_model_->node_at(TreeView1->indexAt(drop->position().toPoint()));
        drop_selection_on(feed_tree_, target, program_.feed_list);
        return true;
    }
    // A drop without usable text is still reported as handled, so it goes no further.
    const std::string text = dropped_text(*drop->mimeData());
    if (text.empty())
        return true;
    if (on_tree)
        feed_commands_->add_feed_from_address(text);
    else
        tabs_->OpenUrlInTab(text, text, false);
    return true;
}

// Keys of the tree for the feed list's commands; the others go on to the tree.
bool TMainForm::tree_key(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries KeypadModifier; without masking it would equal neither
    // NoModifier nor AltModifier alone, and the tests below would miss it.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const char* command = nullptr;
    // Only Ctrl by itself makes a folder; Insert with any other modifiers, such as Shift, makes a
    // feed. Delete and Enter are stricter: Shift+Delete matches nothing and goes on to the tree.
    if (key->key() == Qt::Key_Insert)
        command = modifiers == Qt::ControlModifier ? "NewFolderAction" : "NewFeedAction";
    else if (key->key() == Qt::Key_Delete && modifiers == Qt::NoModifier)
        command = "DeleteFeedAction";
    else if (enter && modifiers == Qt::AltModifier)
        command = "ShowFeedPropertyAction";
    else if (enter && modifiers == Qt::ControlModifier)
        command = "OpenFeedInTabAction";
    else if (enter && modifiers == Qt::NoModifier)
        command = "MTRefreshAction";
    if (!command)
        return false;
    // Going through the action respects its state: a disabled one does nothing, yet the key is
    // still swallowed.
    action(command)->trigger();
    return true;
}

} // namespace orvik
