#pragma once
// The saved links window ("Избранное"): a top-level window of its own (with its own
// task-bar button) over the links tree. Its commands are the main window's actions and
// the saved_links commands; the window only forwards to them.

#include <QMainWindow>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QTreeView;

namespace platform {
class tree_view;
}
namespace platform::qt {
class feed_tree_model;
}

namespace orvik {

class saved_links;

class TLinksForm : public QMainWindow {
    Q_OBJECT
public:
    // `action` finds the main window's actions by name.
    TLinksForm(saved_links& links, platform::tree_view& tree,
               std::function<QAction*(const char*)> action);
    ~TLinksForm() override;

    QTreeView* tree_widget() const { return TreeView1; }
    // The tree takes the main tree's font, shows its captions on the tool bar as the main
    // one does, and the window comes up: the first time centred over `owner` (the main
    // window's frame) inside the screen's free area, later where the user left it.
    void show_links(const QFont& tree_font, bool tool_bar_captions, const QRect& owner = {});
    // The links take the news list's colours (program colour words, as the settings keep
    // them): its dark and light rows alternating, from a dark first row, and its text
    // colour (0: the window's own, as the list has it).
    void set_colors(std::int32_t light, std::int32_t dark, std::int32_t font);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* local_action(const char* caption, std::function<void()> run,
                          const QKeySequence& keys = {});
    void build_menus(const std::function<QAction*(const char*)>& action);
    void show_address_of(const QModelIndex& index);
    void place_over(const QRect& owner);

    saved_links& links_;
    platform::tree_view& tree_;
    platform::qt::feed_tree_model* model_ = nullptr;
    bool placed_ = false;
    QTreeView* TreeView1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* tree_menu_ = nullptr;
};

} // namespace orvik
