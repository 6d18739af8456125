#include "platform/qt/news_list_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace platform::qt {

news_list_binding::news_list_binding(news_list_model& model, QTreeView& view)
    : model_(model), list_(model.list()), view_(&view) {
    list_.add_observer(this);
    set_up_view();
    connect_view();
    apply_columns();
    sync_view_from_list();
}

news_list_binding::~news_list_binding() {
    list_.remove_observer(this);
    // The view may be gone before the binding, and then there is no filter left to remove.
    if (view_) {
        view_->removeEventFilter(this);
        view_->viewport()->removeEventFilter(this);
    }
}

void news_list_binding::set_up_view() {
    view_->setModel(&model_);
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setExpandsOnDoubleClick(false);
    // Lets the view measure one row instead of all of them, which matters for long lists.
    view_->setUniformRowHeights(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setAllColumnsShowFocus(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSortingEnabled(false); // the program sorts the list itself
    QHeaderView* header = view_->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(false);
    // Without tracking, move events come only while a button is held and on_hover would miss plain
    // hovering.
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    // Plain addresses for eventFilter to compare with, so that it need not ask the view for its
    // viewport while the view is being destroyed.
    viewport_object_ = view_->viewport();
    view_object_ = view_.data();
}

void news_list_binding::connect_view() {
    QHeaderView* header = view_->header();
    connect(header, &QHeaderView::sectionResized, this,
            [this](int section, int, int new_size) { section_resized(section, new_size); });
    // The callback is looked up at each click, so it may be set or replaced after construction.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (on_column_clicked)
            on_column_clicked(section);
    });
    QItemSelectionModel* selection = view_->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this] { view_selection_changed(); });
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { view_current_changed(current); });
}

// Columns

void news_list_binding::apply_columns() {
    for (size_t i = 0; i < list_.column_count(); ++i)
        apply_column(i);
}

void news_list_binding::apply_column(size_t index) {
    if (!view_ || index >= list_.column_count() ||
        static_cast<int>(index) >= view_->header()->count())
        return;
    const list_column& column = list_.column(index);
    QHeaderView* header = view_->header();
    const int section = static_cast<int>(index);
    applying_widths_ = true;
    header->setSectionResizeMode(section, column.auto_size ? QHeaderView::Stretch
                                                           : QHeaderView::Interactive);
    const int width = std::max(column.width, fitting_width(column));
    if (!column.auto_size && header->sectionSize(section) != width)
        header->resizeSection(section, std::max(width, 0));
    applying_widths_ = false;
}

// The cell's text with the view's margins around it, in the view's font now.
int news_list_binding::fitting_width(const list_column& column) const {
    if (column.widest_text.empty() || !view_)
        return 0;
    const QString text = QString::fromStdString(column.widest_text);
    // The style's text margins on both sides, and a little room for the eye.
    const int margins =
        2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) + 8;
    // Unread rows are bold.
    QFont bold = view_->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(text) + margins;
}

// Only the user's resizing reaches the list; the stretched column's width is the view's.
void news_list_binding::section_resized(int section, int new_size) {
    if (applying_widths_ || model_.changing() || section < 0 ||
        static_cast<size_t>(section) >= list_.column_count())
        return;
    const auto index = static_cast<size_t>(section);
    if (list_.column(index).auto_size || list_.column(index).width == new_size)
        return;
    // Makes column_changed ignore the list's notice of this width, which the header already shows.
    syncing_ = true;
    list_.set_column_width(index, new_size);
    syncing_ = false;
}

void news_list_binding::column_changed(size_t index) {
    // A change skipped during a batch is made up for by apply_columns in update_ended.
    if (!syncing_ && !model_.changing())
        apply_column(index);
}

// Selection: the list to the view

void news_list_binding::sync_view_from_list() {
    if (!view_ || model_.changing())
        return;
    QItemSelection selection;
    const int last_column = model_.columnCount() - 1;
    const int rows = static_cast<int>(list_.size());
    for (int row = 0; row < rows && last_column >= 0; ++row) {
        if (!list_.item(static_cast<size_t>(row)).selected())
            continue;
        // Joins neighbouring selected rows into one range: rows 2, 3, 4 and 7 give the ranges 2 to
        // 4 and 7 to 7. The scan then goes on after the range.
        int end = row;
        while (end + 1 < rows && list_.item(static_cast<size_t>(end + 1)).selected())
            ++end;
        selection.select(model_.index(row, 0), model_.index(end, last_column));
        row = end;
    }
    syncing_ = true;
    // Replaces the view's whole selection, so an empty one clears it. The current index is not
    // moved by this and is set separately below.
    view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
    sync_current_from_list();
}

void news_list_binding::sync_current_from_list() {
    if (!view_ || model_.changing())
        return;
    const QModelIndex current = model_.index_of(list_.focused());
    QItemSelectionModel* selection = view_->selectionModel();
    // Only row and validity are compared: the focus belongs to a whole row, so a current index in
    // another column of it is left where it is.
    if (selection->currentIndex().row() == current.row() &&
        selection->currentIndex().isValid() == current.isValid())
        return;
    syncing_ = true;
    // NoUpdate moves the current index without touching the selection just copied from the list.
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    syncing_ = false;
}

void news_list_binding::selection_changed() {
    if (syncing_)
        return; // the list is following the view
    if (model_.changing()) {
        // The view's indexes cannot be used yet; after_change makes up for the notice once the
        // change is complete.
        missed_selection_ = true;
        return;
    }
    sync_view_from_list();
    // The argument is false for a change made through the list and true for one made by the user
    // in the view.
    if (on_selection_changed)
        on_selection_changed(false);
}

void news_list_binding::row_changed(list_item&, row_change what) {
    if (what == row_change::focused && !syncing_)
        sync_current_from_list();
}

void news_list_binding::scroll_requested(list_item& row) {
    if (view_ && !model_.changing())
        view_->scrollTo(model_.index_of(&row));
}

// Selection: the view to the list

void news_list_binding::view_selection_changed() {
    if (syncing_ || model_.changing() || !view_)
        return;
    // Gathers the view's ranges into one mark per row, then writes only the differences. With rows
    // 1 and 2 selected in the list and 2 and 3 in the view, row 1 is cleared, row 3 is set and row
    // 2 is not touched.
    std::vector<char> chosen(list_.size(), 0);
    const QItemSelection selection = view_->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (row >= 0 && static_cast<size_t>(row) < chosen.size())
                chosen[static_cast<size_t>(row)] = 1;
    syncing_ = true;
    for (size_t row = 0; row < chosen.size(); ++row)
        if (list_.item(row).selected() != static_cast<bool>(chosen[row]))
            list_.item(row).set_selected(chosen[row] != 0);
    syncing_ = false;
    report_user_change();
}

void news_list_binding::view_current_changed(const QModelIndex& current) {
    // An invalid current index passes null on as the focused row. No report is made here; only a
    // selection change queues one.
    if (syncing_ || model_.changing())
        return;
    syncing_ = true;
    list_.set_focused(model_.row_at(current));
    syncing_ = false;
}

// Qt moves the current index after the selection on some keys and before it on clicks;
// reporting from the event loop sees both settled, once per action.
void news_list_binding::report_user_change() {
    if (report_pending_)
        return;
    report_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the callback, so a selection change made inside it can queue a report
            // of its own. Several changes before the event loop runs share one report, and Qt
            // drops the call if the binding is destroyed first.
            report_pending_ = false;
            if (on_selection_changed)
                on_selection_changed(true);
        },
        Qt::QueuedConnection);
}

// Changes of rows and columns: the model announces them (the binding is told after the
// model); the view is brought in step once the list is whole again.

void news_list_binding::after_change(bool rows_gone) {
    if (model_.changing()) // inside a batch: the batch's end will do
        return;
    // The row last hovered may be among those gone, so its pointer must not be kept. on_hover is
    // not called here; the next move over a row reports it.
    if (rows_gone)
        hovered_ = nullptr;
    sync_view_from_list();
    // Reported after the sync, so the callback finds view and list in agreement. However many
    // notices were missed, one call is made.
    if (missed_selection_) {
        missed_selection_ = false;
        if (on_selection_changed)
            on_selection_changed(false);
    }
}

void news_list_binding::update_ended() {
    apply_columns(); // a reset gives every header section its default size
    after_change(true);
}

void news_list_binding::rows_inserted(size_t, size_t) {
    after_change(false);
}

void news_list_binding::rows_removed(size_t, size_t) {
    after_change(true);
}

void news_list_binding::layout_changed() {
    after_change(false);
}

void news_list_binding::columns_changed() {
    // The model answers a change of columns with a reset, so widths and resize modes have to be
    // set again. The rows themselves stay, and with them hovered_.
    apply_columns();
    after_change(false);
}

// Mouse and keys

// Also called while the view is being destroyed, when only its QWidget part is left: the
// view is looked at only for the events it handles.
bool news_list_binding::eventFilter(QObject* watched, QEvent* event) {
    // Another font: the columns that must fit a text take its new width.
    if (watched == view_object_ && event->type() == QEvent::FontChange)
        apply_columns();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return watched == viewport_object_ && view_ && mouse_event(event);
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        return watched == view_object_ && view_ && key_event(event);
    default:
        return false;
    }
}

bool news_list_binding::mouse_event(QEvent* event) {
    const QEvent::Type type = event->type();
    const auto* mouse = static_cast<QMouseEvent*>(event);
    list_item* row = model_.row_at(view_->indexAt(mouse->position().toPoint()));
    if (type == QEvent::MouseMove) {
        if (row != hovered_) {
            hovered_ = row;
            if (on_hover)
                on_hover(row);
        }
        return false;
    }
    const Qt::MouseButton button = mouse->button();
    if (type == QEvent::MouseButtonPress && button == Qt::LeftButton && row && on_image_clicked &&
        mouse->modifiers() == Qt::NoModifier) {
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = view_->indexAt(at);
        const QRect cell = view_->visualRect(index.siblingAtColumn(0));
        const int icon = view_->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view_);
        // The image and the margins either side of it.
        if (index.column() == 0 && at.x() < cell.left() + icon + 8) {
            on_image_clicked(*row);
            return true;
        }
    }
    if ((button == Qt::LeftButton || button == Qt::MiddleButton) && on_mouse_button)
        on_mouse_button(row, button == Qt::LeftButton ? mouse_button::left : mouse_button::middle,
                        type != QEvent::MouseButtonRelease);
    if (type == QEvent::MouseButtonDblClick && button == Qt::LeftButton && row && on_activated)
        on_activated(*row);
    return false;
}

bool news_list_binding::key_event(QEvent* event) {
    const QEvent::Type type = event->type();
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool insert = key->key() == Qt::Key_Insert;
    if (!enter && !insert)
        return false;
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    // Qt asks with this event before it tries shortcuts; accepting it makes the key arrive as an
    // ordinary KeyPress, handled below. Without on_key the window's shortcuts keep their
    // precedence.
    if (type == QEvent::ShortcutOverride) { // the keys are the list's, not the window's
        if (on_key)
            key->accept();
        return false;
    }
    // When set, on_key takes both keys and Enter no longer reaches on_activated. Otherwise Enter
    // activates the current row, and Insert, or Enter without a current row, is left to the view.
    if (on_key) {
        on_key(enter ? list_key::enter : list_key::insert, ctrl);
        return true;
    }
    list_item* current = model_.row_at(view_->currentIndex());
    if (enter && current && on_activated) {
        on_activated(*current);
        return true;
    }
    return false;
}

} // namespace platform::qt
