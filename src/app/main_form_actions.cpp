// The main window's commands: an action for each row of the workspace's table, and the
// menus, tool bars and context menus the rows name, built in one pass.

#include "app/main_form.h"

#include "platform/qt/feed_tree_model.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_web_view.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>

namespace orvik {

using platform::qt::qt_text;
using platform::qt::text;

namespace {

// Turns the workspace's command table into the window's actions, menus and bars. build_commands
// makes one action for each row and files it by name, then build_places creates the places, sorts
// their entries by slot and attaches the context menus. The tree, the list, the tabs and the
// navigation bar must already exist by then. A triggered action runs its row's function and then
// refreshes the check marks through show_checks, which also runs whenever one of the menus is
// about to open.
QIcon command_icon(const QStyle& look, command_image image) {
    switch (image) {
    case command_image::none:
        return {};
    case command_image::forward:
        return look.standardIcon(QStyle::SP_ArrowForward);
    case command_image::back:
        return look.standardIcon(QStyle::SP_ArrowBack);
    case command_image::close:
        return look.standardIcon(QStyle::SP_DialogCloseButton);
    case command_image::reload:
        return look.standardIcon(QStyle::SP_BrowserReload);
    case command_image::apply:
        return look.standardIcon(QStyle::SP_DialogApplyButton);
    case command_image::stop:
        return look.standardIcon(QStyle::SP_BrowserStop);
    case command_image::home:
        return look.standardIcon(QStyle::SP_DirHomeIcon);
    case command_image::up:
        return look.standardIcon(QStyle::SP_ArrowUp);
    case command_image::down:
        return look.standardIcon(QStyle::SP_ArrowDown);
    case command_image::new_file:
        return look.standardIcon(QStyle::SP_FileIcon);
    case command_image::new_folder:
        return look.standardIcon(QStyle::SP_FileDialogNewFolder);
    case command_image::trash:
        return look.standardIcon(QStyle::SP_TrashIcon);
    case command_image::pause:
        return look.standardIcon(QStyle::SP_MediaPause);
    case command_image::maximize:
        return look.standardIcon(QStyle::SP_TitleBarMaxButton);
    }
    return {};
}

// Names the tests and the tool bar's owner find places by.
const char* place_object_name(command_place place) {
    // An empty name means the place needs none; build_places tests the first character and leaves
    // the object name unset.
    switch (place) {
    case command_place::feeds_menu:
        return "FeedsMenu";
    case command_place::help_menu:
        return "HelpMenu";
    case command_place::file_exchange:
        return "ImportExportMenu";
    case command_place::tree_exchange:
        return "TreeImportExportMenu";
    default:
        return "";
    }
}

// Menus and tool bars share no base class with addSeparator, hence the two casts. A widget of
// another kind is left as it is.
void add_separator(QWidget* place) {
    if (auto* menu = qobject_cast<QMenu*>(place))
        menu->addSeparator();
    else if (auto* bar = qobject_cast<QToolBar*>(place))
        bar->addSeparator();
}

} // namespace

// Uses find instead of operator[], so asking for an unknown name returns null without adding an
// empty entry to the map.
QAction* TMainForm::action(const QString& name) const {
    const auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

void TMainForm::build_commands() {
    for (const command& row : workspace_->commands()) {
        auto* created =
            new QAction(qt_text("commands", row.caption.c_str(), row.name.c_str()), this);
        created->setObjectName(QString::fromStdString(row.name));
        if (!row.keys.empty()) {
            created->setShortcut(QKeySequence::fromString(QString::fromStdString(row.keys),
                                                          QKeySequence::PortableText));
            // Shortcuts work wherever the focus is in the window, also in hidden menus.
            created->setShortcutContext(Qt::WindowShortcut);
            addAction(created);
        }
        if (!row.hint.empty()) {
            created->setStatusTip(qt_text("commands", row.hint.c_str()));
            created->setToolTip(qt_text("commands", row.hint.c_str()));
        }
        created->setIcon(command_icon(*style(), row.image));
        created->setCheckable(static_cast<bool>(row.checked));
        created->setVisible(!row.hidden);
        connect(created, &QAction::triggered, this, [this, run = row.run] {
            run();
            // What the command switched shows in every menu.
            show_checks();
        });
        actions_[created->objectName()] = created;
    }
    build_places();
}

// Sets each mark from the program's real state, overriding the toggle Qt makes by itself on a
// click. setChecked does not emit triggered, so refreshing cannot run a command again.
void TMainForm::show_checks() {
    for (const command& row : workspace_->commands())
        if (row.checked)
            action(QString::fromStdString(row.name))->setChecked(row.checked());
}

void TMainForm::build_places() {
    ToolBar1 = addToolBar(qt_text("window", "Панель инструментов"));
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(20, 20));
    for (const place_row& row : command_places()) {
        QWidget* place = nullptr;
        if (row.place == command_place::tool_bar)
            place = ToolBar1;
        else if (row.place == command_place::navigation_bar)
            place = CoolBar2->findChild<QToolBar*>("ToolBar2");
        else if (row.parent == row.place && *row.caption)
            place = new QMenu(qt_text("commands", row.caption), menuBar());
        else
            place = new QMenu(qt_text("commands", row.caption), this);
        if (*place_object_name(row.place))
            place->setObjectName(place_object_name(row.place));
        places_[row.place] = place;
    }

    // Each place's entries (commands and submenus) by slot.
    struct entry {
        int slot;
        QAction* action;
    };
    std::map<command_place, std::vector<entry>> entries;
    for (const place_row& row : command_places())
        if (row.parent != row.place)
            entries[row.parent].push_back(
                {row.slot, static_cast<QMenu*>(places_[row.place])->menuAction()});
    for (const command& row : workspace_->commands())
        for (const placement& where : row.places) {
            QAction* shown = action(QString::fromStdString(row.name));
            if (where.caption) {
                // The same command under the longer caption this place gives it.
                shown = new QAction(qt_text("commands", where.caption), this);
                connect(shown, &QAction::triggered, action(QString::fromStdString(row.name)),
                        &QAction::trigger);
            }
            entries[where.place].push_back({where.slot, shown});
        }
    for (auto& [place, list] : entries) {
        std::stable_sort(list.begin(), list.end(),
                         [](const entry& a, const entry& b) { return a.slot < b.slot; });
        QWidget* widget = places_[place];
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0 && list[i].slot / 100 != list[i - 1].slot / 100)
                add_separator(widget);
            widget->addAction(list[i].action);
        }
    }
    for (const place_row& row : command_places()) {
        auto* menu = qobject_cast<QMenu*>(places_[row.place]);
        if (menu && *row.default_command)
            menu->setDefaultAction(action(row.default_command));
        // The main menu's menus are the top places with a caption, in table order.
        if (menu && row.parent == row.place && *row.caption)
            menuBar()->addMenu(menu);
        if (menu)
            connect(menu, &QMenu::aboutToShow, this, [this] { show_checks(); });
    }

    const auto popup = [this](command_place place, QWidget* owner) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        return static_cast<QMenu*>(places_[place]);
    };
    QMenu* list_menu = popup(command_place::list_menu, ListView1);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this, list_menu](const QPoint& at) {
                list_menu->popup(ListView1->viewport()->mapToGlobal(at));
            });
    QMenu* tree_menu = popup(command_place::tree_menu, TreeView1);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this, tree_menu](const QPoint& at) {
                // Within the selection the menu's commands take all of it.
                if (platform::tree_node* node = tree_model_->node_at(TreeView1->indexAt(at));
                    node && !node->selected())
                    feed_tree().select(node);
                tree_menu->popup(TreeView1->viewport()->mapToGlobal(at));
            });
    // The item the page shows is the news list's selected one.
    CppWebBrowser1->add_menu_action(action("ToggleStarAction"));
    QMenu* tab_menu = popup(command_place::tab_menu, PageControl1->tabBar());
    connect(PageControl1->tabBar(), &QWidget::customContextMenuRequested, this,
            [this, tab_menu](const QPoint& at) {
                tab_menu->popup(PageControl1->tabBar()->mapToGlobal(at));
            });
}

} // namespace orvik
