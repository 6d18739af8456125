// The main window's layout: the enlarged view with the tree sliding in from the left edge,
// the keyboard focus following the mouse, the panels' fonts and the single-key reading
// commands. The decisions are window_layout's; this file moves the widgets.

#include "app/font_form.h"
#include "app/links_form.h"
#include "app/main_form.h"

#include "platform/qt/feed_tree_model.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_web_view.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontDialog>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace orvik {

using platform::qt::text;

namespace {

// How long the pointer must stay at the left edge, or away from the slid-in tree, before
// the tree moves: a pointer that only passes by changes nothing.
constexpr int edge_dwell_ms = 200;
constexpr int edge_poll_ms = 50;
constexpr int edge_width = 20;
constexpr int slide_ms = 120;

} // namespace

void TMainForm::build_shell() {
    // Plain keys of the reading commands, on the feed tab only; a text field that has the
    // focus keeps its typing, as shortcuts do not take keys an editor claims.
    for (const char key : {'X', 'Z', ',', '.'}) {
        auto* shortcut = new QShortcut(QKeySequence(QString(QChar(key))), this);
        connect(shortcut, &QShortcut::activated, this,
                [this, key] { workspace_->reading_key(key); });
        reading_keys_.push_back(shortcut);
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { update_reading_keys(); });
    // Coming back to the program on a page's tab, the keys go to that page.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && PageControl1->currentIndex() > 0)
                    focus_current_view();
            });
    // With the tree hiding itself, a feed picked from the tree over the enlarged view sends
    // the tree away at once.
    connect(tree_model_, &platform::qt::feed_tree_model::tree_selection_changed, this, [this] {
        if (tree_slid_in() && workspace_->feed_selected() &&
            program_.values().windows_channels_tree_auto_hide)
            SlideTreeOut();
    });
    edge_timer_ = new QTimer(this);
    edge_timer_->setInterval(edge_poll_ms);
    connect(edge_timer_, &QTimer::timeout, this, [this] { watch_left_edge(); });
    ListView1->installEventFilter(this);
}

void TMainForm::update_reading_keys() {
    for (QShortcut* shortcut : reading_keys_)
        shortcut->setEnabled(PageControl1->currentIndex() == 0);
}

void TMainForm::toggle_full_screen() {
    action("FullScreenAction")->trigger();
}

void TMainForm::set_side_panels_visible(bool visible) {
    // Escape leaves the enlarged view too; the tick follows whichever way it went.
    action("FullScreenAction")->setChecked(!visible);
    if (!visible) {
        docked_sizes_ = Splitter1->sizes();
        TreeView1->hide();
        ToolBar1->hide();
        edge_timer_->start();
        return;
    }
    edge_timer_->stop();
    dock_tree();
    TreeView1->show();
    ToolBar1->setVisible(program_.values().windows_tool_bar_visible);
}

bool TMainForm::tree_slid_in() const {
    return tree_floating_ && TreeView1->isVisible();
}

void TMainForm::hide_tree() {
    TreeView1->hide();
    dock_tree();
}

bool TMainForm::window_active() const {
    // Not isActiveWindow(), which counts the log window (a tool window of ours) as this one.
    return QApplication::activeWindow() == this;
}

bool TMainForm::links_window_active() const {
    return LinksForm && LinksForm->isActiveWindow();
}

void TMainForm::close_links_window() {
    if (LinksForm)
        LinksForm->close();
}

void TMainForm::pass_escape() {
    QWidget* active = QApplication::activeWindow();
    QWidget* target = active ? (active->focusWidget() ? active->focusWidget() : active) : nullptr;
    if (!target)
        return;
    // The key passes the shortcuts on its way: ours must not take it back.
    QAction* escape = action("ExitFullScreenAction");
    escape->setEnabled(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    escape->setEnabled(true);
}

void TMainForm::SlideTreeIn() {
    if (!workspace_->enlarged() || tree_slid_in())
        return;
    const int width = docked_sizes_.isEmpty() ? 250 : std::max(docked_sizes_.value(0), 120);
    if (!tree_floating_) {
        tree_floating_ = true;
        TreeView1->setParent(this);
    }
    const QRect area = Splitter1->geometry();
    TreeView1->setGeometry(-width, area.top(), width, area.height());
    TreeView1->show();
    TreeView1->raise();
    auto* slide = new QPropertyAnimation(TreeView1, "pos", this);
    slide->setDuration(slide_ms);
    slide->setEndValue(QPoint(0, area.top()));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void TMainForm::SlideTreeOut() {
    if (!tree_slid_in())
        return;
    auto* slide = new QPropertyAnimation(TreeView1, "pos", this);
    slide->setDuration(slide_ms);
    slide->setEndValue(QPoint(-TreeView1->width(), TreeView1->y()));
    connect(slide, &QPropertyAnimation::finished, this, [this] {
        if (workspace_->enlarged())
            hide_tree();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void TMainForm::dock_tree() {
    if (!tree_floating_)
        return;
    tree_floating_ = false;
    Splitter1->insertWidget(0, TreeView1);
    if (!docked_sizes_.isEmpty())
        Splitter1->setSizes(docked_sizes_);
}

// In the enlarged view the left edge calls the tree in; once the pointer has left the tree
// for a feed's page, the tree goes again.
void TMainForm::watch_left_edge() {
    if (!isActiveWindow() || !workspace_->enlarged()) {
        edge_dwell_ = 0;
        return;
    }
    const QPoint at = mapFromGlobal(QCursor::pos());
    const bool inside = rect().contains(at);
    bool wants_change = false;
    if (!tree_slid_in()) {
        wants_change = inside && at.x() < edge_width;
    } else {
        wants_change = inside && at.x() > TreeView1->width() && workspace_->feed_selected();
    }
    edge_dwell_ = wants_change ? edge_dwell_ + edge_poll_ms : 0;
    if (edge_dwell_ < edge_dwell_ms)
        return;
    edge_dwell_ = 0;
    if (tree_slid_in()) {
        SlideTreeOut();
        focus_current_view();
    } else {
        SlideTreeIn();
    }
}

void TMainForm::focus_current_view() {
    workspace_->focus_current_page();
}

// The keyboard focus follows the mouse into the tree and the list, and back to the page.
void TMainForm::follow_mouse(QObject* watched, QEvent* event) {
    if (!isActiveWindow() || (event->type() != QEvent::Enter && event->type() != QEvent::Leave))
        return;
    auto* panel = qobject_cast<QWidget*>(watched);
    if (!panel)
        return;
    if (event->type() == QEvent::Enter) {
        if (panel->isVisible() && panel->isEnabled())
            panel->setFocus(Qt::MouseFocusReason);
        return;
    }
    focus_current_view();
}

std::optional<chosen_font> TMainForm::choose_font(bool tree) {
    const settings& values = program_.values();
    return choose_panel_font(this, (tree ? static_cast<QWidget*>(TreeView1) : ListView1)->font(),
                             tree ? values.windows_channels_tree_font_color
                                  : values.windows_news_list_font_color);
}

} // namespace orvik
