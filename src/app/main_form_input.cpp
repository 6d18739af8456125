// The mouse and keys of the main window's tree, news list, tab strip, address field and
// main view, handed on to the reading commands.

#include "app/main_form.h"

#include "platform/qt/feed_tree_model.h"
#include "platform/qt/news_list_view.h"
#include "platform/qt/qt_web_view.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

namespace orvik {

void TMainForm::connect_news_list() {
    using platform::qt::list_key;
    using platform::qt::mouse_button;
    auto& binding = *list_binding_;
    binding.on_column_clicked = [this](int column) { workspace_->list_column_clicked(column); };
    binding.on_activated = [this](platform::list_item&) { workspace_->list_activated(); };
    binding.on_hover = [this](platform::list_item* row) { workspace_->list_hovered(row); };
    binding.on_mouse_button = [this](platform::list_item* row, mouse_button button, bool pressed) {
        if (button == mouse_button::middle)
            workspace_->list_middle_button(row, pressed);
    };
    binding.on_image_clicked = [this](platform::list_item& row) {
        workspace_->list_image_clicked(row);
    };
    binding.on_key = [this](list_key key, bool ctrl) {
        workspace_->list_key(key == list_key::enter, ctrl);
    };
    connect(TreeView1, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        workspace_->node_double_clicked(tree_model_->node_at(index));
    });
    connect(tree_model_, &platform::qt::feed_tree_model::tree_selection_changed, this,
            [this] { workspace_->selection_changed(); });
}

void TMainForm::connect_tabs() {
    // While changing_tabs_ is set the signal is dropped, so neither the bar nor the workspace
    // follows a passing tab. Otherwise the bar moves first, so that it already sits on the new tab
    // when the workspace reacts.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (changing_tabs_)
            return;
        place_navigation_bar();
        workspace_->active_tab_changed();
    });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { workspace_->address_entered(); });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeView1 || watched == ListView1)
        follow_mouse(watched, event);
    // The tree's one column is as wide as its longest caption, and never narrower than the
    // pane: a long name and its counts stay whole, reached by scrolling.
    if (watched == TreeView1->viewport() && event->type() == QEvent::Resize)
        TreeView1->header()->setMinimumSectionSize(TreeView1->viewport()->width());
    if (watched == TreeView1->viewport() && tree_event(event))
        return true;
    if (watched == TreeView1 && tree_key(event))
        return true;
    if ((watched == TreeView1->viewport() || watched == this) && drop_event(watched, event))
        return true;
    if (watched == PageControl1->tabBar() && tab_bar_event(event))
        return true;
    if (watched == CppWebBrowser1)
        main_view_event(event);
    if (watched == Edit1) {
        // The first click after the field got the focus selects all of it.
        if (event->type() == QEvent::FocusIn)
            edit1_focused_ = true;
        else if (event->type() == QEvent::FocusOut)
            edit1_focused_ = false;
        else if (event->type() == QEvent::MouseButtonRelease && edit1_focused_) {
            edit1_focused_ = false;
            QTimer::singleShot(0, Edit1, &QLineEdit::selectAll);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::tree_event(QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        workspace_->tree_hovered(
            tree_model_->node_at(TreeView1->indexAt(mouse->position().toPoint())));
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::MiddleButton) {
        if (platform::tree_node* node =
                tree_model_->node_at(TreeView1->indexAt(mouse->position().toPoint())))
            workspace_->tree_middle_clicked(*node);
        // Swallowed on blank space too, so a middle press never changes the tree's selection.
        return true;
    }
    if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::AltModifier)) {
        platform::tree_node* node =
            tree_model_->node_at(TreeView1->indexAt(mouse->position().toPoint()));
        if (node)
            workspace_->tree_alt_clicked(*node);
        return true;
    }
    return false;
}

bool TMainForm::tab_bar_event(QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool middle = mouse->button() == Qt::MiddleButton;
    if (!middle && mouse->button() != Qt::LeftButton)
        return false;
    // tabAt gives -1 beside the tabs, and the workspace receives that value as it is.
    const int index = PageControl1->tabBar()->tabAt(mouse->position().toPoint());
    workspace_->tab_strip_pressed(index, middle);
    // A left press goes on so that the tab bar can switch tabs; a middle press stops here.
    return middle;
}

// The keyboard focus follows the mouse into the page, and links there open beside it.
bool TMainForm::main_view_event(QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        workspace_->main_view_entered(event->type() == QEvent::Enter);
    return false;
}

} // namespace orvik
