#include "platform/list_view.h"

#include <algorithm>

namespace platform {

list_view::~list_view() = default;

list_column& list_view::add_column(std::string caption, int width, bool auto_size) {
    notify([](list_observer& o) { o.columns_changing(); });
    columns_.push_back({std::move(caption), width, auto_size, 0, {}});
    notify([](list_observer& o) { o.columns_changed(); });
    return columns_.back();
}

void list_view::set_column_caption(size_t index, std::string caption) {
    columns_[index].caption = std::move(caption);
    notify([index](list_observer& o) { o.column_changed(index); });
}

void list_view::set_column_width(size_t index, int width) {
    columns_[index].width = width;
    notify([index](list_observer& o) { o.column_changed(index); });
}

void list_view::clear_columns() {
    notify([](list_observer& o) { o.columns_changing(); });
    columns_.clear();
    notify([](list_observer& o) { o.columns_changed(); });
}

list_item& list_view::add() {
    return insert(rows_.size());
}

void list_view::append(size_t count, const std::function<void(list_item&)>& make) {
    if (count == 0)
        return;
    // Rows are numbered from here before they join the list: with 5 rows and a count of 3 they get
    // 5, 6 and 7. `make` must not add or remove rows, or these numbers would no longer fit. Since
    // they lie past the end of rows_, changed() keeps silent about texts set by `make`.
    const size_t first = rows_.size();
    std::vector<std::unique_ptr<list_item>> made;
    made.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        made.emplace_back(new list_item(this, first + i));
        make(*made.back());
    }
    notify([first, count](list_observer& o) { o.rows_inserting(first, count); });
    rows_.insert(rows_.end(), std::make_move_iterator(made.begin()),
                 std::make_move_iterator(made.end()));
    notify([first, count](list_observer& o) { o.rows_inserted(first, count); });
}

list_item& list_view::insert(size_t index) {
    index = std::min(index, rows_.size());
    notify([index](list_observer& o) { o.rows_inserting(index, 1); });
    std::unique_ptr<list_item> made(new list_item(this, index));
    list_item& row = *made;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(made));
    // The new row already has its number; those after it move up by one.
    renumber(index + 1);
    notify([index](list_observer& o) { o.rows_inserted(index, 1); });
    return row;
}

void list_view::remove(size_t index) {
    notify([index](list_observer& o) { o.rows_removing(index, 1); });
    // Keeps the row alive past the erase, because its selected flag and address are still needed
    // to put the count and the focus right. The index must name an existing row.
    std::unique_ptr<list_item> doomed = std::move(rows_[index]);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    renumber(index);
    const bool selection_touched = doomed->selected_ || focused_ == doomed.get();
    if (doomed->selected_)
        --selected_count_;
    if (focused_ == doomed.get())
        focused_ = nullptr;
    doomed.reset();
    notify([index](list_observer& o) { o.rows_removed(index, 1); });
    if (selection_touched)
        notify([](list_observer& o) { o.selection_changed(); });
}

void list_view::clear() {
    if (rows_.empty())
        return;
    const size_t count = rows_.size();
    // Read before the reset below; losing the focused row counts as a change too, even with
    // nothing selected.
    const bool selection_touched = selected_count_ > 0 || focused_;
    notify([count](list_observer& o) { o.rows_removing(0, count); });
    auto doomed = std::move(rows_);
    rows_.clear();
    selected_count_ = 0;
    focused_ = nullptr;
    doomed.clear();
    notify([count](list_observer& o) { o.rows_removed(0, count); });
    if (selection_touched)
        notify([](list_observer& o) { o.selection_changed(); });
}

void list_view::renumber(size_t from) {
    for (size_t i = from; i < rows_.size(); ++i)
        rows_[i]->index_ = i;
}

// Moves the pointers and not the rows, so selection and focus stay with their rows. While the sort
// runs, index() still gives the old positions, so `compare` must not rely on it.
void list_view::sort(const comparison& compare) {
    notify([](list_observer& o) { o.layout_changing(); });
    std::stable_sort(
        rows_.begin(), rows_.end(),
        [&compare](const std::unique_ptr<list_item>& a, const std::unique_ptr<list_item>& b) {
            return compare(*a, *b) < 0;
        });
    renumber(0);
    notify([](list_observer& o) { o.layout_changed(); });
}

list_item* list_view::selected() const {
    if (selected_count_ == 0)
        return nullptr;
    for (const auto& row : rows_)
        if (row->selected_)
            return row.get();
    return nullptr;
}

std::vector<list_item*> list_view::selection() const {
    std::vector<list_item*> result;
    result.reserve(selected_count_);
    // Stops once the counted number of rows is found, without walking the rest.
    for (size_t i = 0; i < rows_.size() && result.size() < selected_count_; ++i)
        if (rows_[i]->selected_)
            result.push_back(rows_[i].get());
    return result;
}

// Changes flag and count as one step and reports the row. The selection_changed notice is left to
// the caller, so that an operation on many rows sends it once.
bool list_view::set_selected_flag(list_item& row, bool selected) {
    if (row.selected_ == selected)
        return false;
    row.selected_ = selected;
    selected ? ++selected_count_ : --selected_count_;
    changed(row, row_change::selected);
    return true;
}

void list_view::selection_set(list_item& row, bool selected) {
    if (set_selected_flag(row, selected))
        notify([](list_observer& o) { o.selection_changed(); });
}

void list_view::select(list_item* row) {
    bool touched = false;
    // Walks the rows only when some other row is selected. If `row` is the sole selected one, 1 >
    // 1 is false and the walk is skipped; with three selected, 3 > 1 starts it. The call stands
    // before `|| touched` so that it still runs once touched is true.
    if (selected_count_ > (row && row->selected_ ? 1u : 0u))
        for (const auto& other : rows_)
            if (other.get() != row)
                touched = set_selected_flag(*other, false) || touched;
    if (row)
        touched = set_selected_flag(*row, true) || touched;
    if (touched)
        notify([](list_observer& o) { o.selection_changed(); });
}

void list_view::set_focused(list_item* row) {
    if (focused_ == row)
        return;
    list_item* previous = focused_;
    // Set before either notice, so observers asking focused() on the old or the new row get the
    // new answer.
    focused_ = row;
    if (previous)
        changed(*previous, row_change::focused);
    if (row)
        changed(*row, row_change::focused);
}

void list_view::begin_update() {
    if (update_depth_++ == 0)
        notify([](list_observer& o) { o.update_begun(); });
}

void list_view::end_update() {
    // An end without a begin is ignored and cannot take the depth below zero.
    if (update_depth_ > 0 && --update_depth_ == 0)
        notify([](list_observer& o) { o.update_ended(); });
}

// Adding the same observer twice has no effect, so it hears each notice once. The list does not
// own observers.
void list_view::add_observer(list_observer* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void list_view::remove_observer(list_observer* observer) {
    std::erase(observers_, observer);
}

} // namespace platform
