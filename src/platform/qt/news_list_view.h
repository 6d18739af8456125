#pragma once
// Shows a list_view in a QTreeView in report style and keeps the two in step: column
// widths both ways (the auto-size column takes what the others leave), the selection and
// the focused row both ways, scroll requests of the list, and the view's header clicks,
// activations, mouse and keys handed on as plain callbacks. Main thread only.
//
// Usage (the list outlives the model, the model outlives the binding):
//     platform::list_view list;                 // the program's data
//     news_list_model model(list);              // see news_list_model.h
//     news_list_binding binding(model, *tree_view);
//     binding.on_selection_changed = [](bool by_user) { ... };
//     binding.on_column_clicked = [](int column) { ... };
//     binding.on_activated = [](platform::list_item& row) { ... };
//     binding.on_mouse_button = [](platform::list_item* row, mouse_button b, bool pressed) {};
//     binding.on_hover = [](platform::list_item* row) { ... };
//     binding.on_key = [](list_key key, bool ctrl) { ... };
// Program code then works on the list only (select, set_focused, make_visible,
// set_column_width); the view follows.

#include "platform/list_view.h"
#include "platform/qt/news_list_model.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QModelIndex;
class QTreeView;

namespace platform::qt {

enum class mouse_button { left, middle };
enum class list_key { enter, insert };

class news_list_binding : public QObject, private list_observer {
    Q_OBJECT

public:
    // Sets the model on `view` and the view up in report style. Made after the model, so
    // that the list tells it of changes after the model. The view may go first; the
    // binding then does nothing more with it.
    news_list_binding(news_list_model& model, QTreeView& view);
    ~news_list_binding() override;

    // The list's selection changed: by the user in the view (called once per action from
    // the event loop, when the list already holds the new selection and focused row), or
    // by program code on the list (called at once, after the view follows).
    std::function<void(bool by_user)> on_selection_changed;
    // The header of a column was clicked.
    std::function<void(int column)> on_column_clicked;
    // A row was double-clicked, or Enter was pressed on the current row while on_key is
    // not set (when it is, Enter goes to on_key alone).
    std::function<void(list_item& row)> on_activated;
    // A left or middle button went down or up over a row (null: over no row), before the
    // view acts on it.
    std::function<void(list_item* row, mouse_button button, bool pressed)> on_mouse_button;
    // The left button went down on a row's image (its read mark and star), without keys
    // held; the view leaves the press alone, so the selection stays as it was.
    std::function<void(list_item& row)> on_image_clicked;
    // The mouse moved onto another row (null: off the rows).
    std::function<void(list_item* row)> on_hover;
    // Enter (Return too) and Insert in the view, with whether Ctrl was held. The view's
    // own use of these keys (activation, Ctrl+Insert copying a cell) is left out.
    std::function<void(list_key key, bool ctrl)> on_key;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_up_view();
    void connect_view();

    // Told after the model, so the model's signals have gone out.
    void update_ended() override;
    void rows_inserted(size_t first, size_t count) override;
    void rows_removed(size_t first, size_t count) override;
    void layout_changed() override;
    void row_changed(list_item& row, row_change what) override;
    void columns_changed() override;
    void column_changed(size_t index) override;
    void selection_changed() override;
    void scroll_requested(list_item& row) override;

    void after_change(bool rows_gone);

    void apply_columns();
    void apply_column(size_t index);
    // The least width that shows the column's widest_text whole; 0 without one.
    int fitting_width(const list_column& column) const;
    void section_resized(int section, int new_size);
    void sync_view_from_list();
    void sync_current_from_list();
    void view_selection_changed();
    void view_current_changed(const QModelIndex& current);
    void report_user_change();

    bool mouse_event(QEvent* event);
    bool key_event(QEvent* event);

    news_list_model& model_;
    list_view& list_;
    QPointer<QTreeView> view_;
    // The view and its viewport as the event filter meets them, compared only.
    const QObject* view_object_ = nullptr;
    const QObject* viewport_object_ = nullptr;
    // Set while one side is being made to follow the other, so that it does not echo.
    bool syncing_ = false;
    bool applying_widths_ = false;
    bool report_pending_ = false;
    // The list's selection changed while its rows did; reported once they are whole.
    bool missed_selection_ = false;
    // Compared only, never followed: rows may be gone.
    const list_item* hovered_ = nullptr;
};

} // namespace platform::qt
