#pragma once
// The report-style list of the platform layer: rows with a caption and sub-items under
// columns, shown by a window-system view through an adapter that listens as a
// list_observer. Main thread only.
//
// Costs: adding a row at the end, changing a row, selecting and focusing are O(1);
// inserting or removing in the middle and sorting renumber the rows after them.

#include "platform/list_item.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What changed in a row, for list_observer::row_changed.
enum class row_change : unsigned {
    caption = 1,
    sub_items = 2,
    image = 4,
    data = 8,
    selected = 16,
    focused = 32,
};

struct list_column {
    std::string caption;
    int width = 50;
    // The column takes the width left over by the others.
    bool auto_size = false;
    // A word the program keeps with the column (the news list keeps its sort flag here).
    int tag = 0;
    // A text as wide as the column's widest cell (a date's form, say): the view shows the
    // column at least that wide, whatever its stored width. Empty: the width alone.
    std::string widest_text;
};

// Told of every change. Structural changes come in pairs, the first before the list
// changes (so that a model adapter can announce it) and the second after.
class list_observer {
public:
    virtual ~list_observer() = default;
    // Many changes follow: a view may hold its painting until update_ended.
    virtual void update_begun() {}
    virtual void update_ended() {}
    virtual void rows_inserting(size_t /*first*/, size_t /*count*/) {}
    virtual void rows_inserted(size_t /*first*/, size_t /*count*/) {}
    virtual void rows_removing(size_t /*first*/, size_t /*count*/) {}
    virtual void rows_removed(size_t /*first*/, size_t /*count*/) {}
    // The rows are about to be put in another order, and have been.
    virtual void layout_changing() {}
    virtual void layout_changed() {}
    virtual void row_changed(list_item& /*row*/, row_change /*what*/) {}
    // Columns added, removed or cleared (the rows stay).
    virtual void columns_changing() {}
    virtual void columns_changed() {}
    // Caption, width or auto size of one column.
    virtual void column_changed(size_t /*index*/) {}
    // After one selection operation, when the selection differs from before.
    virtual void selection_changed() {}
    virtual void scroll_requested(list_item& /*row*/) {}
};

class list_view {
public:
    // Negative when a goes before b, positive when after, 0 when they tie (ties keep
    // their order).
    using comparison = std::function<int(const list_item& a, const list_item& b)>;

    list_view() = default;
    ~list_view();
    list_view(const list_view&) = delete;
    list_view& operator=(const list_view&) = delete;

    // Columns, left to right; column 0 shows the captions.
    list_column& add_column(std::string caption, int width, bool auto_size = false);
    size_t column_count() const { return columns_.size(); }
    const list_column& column(size_t index) const { return columns_[index]; }
    void set_column_caption(size_t index, std::string caption);
    void set_column_width(size_t index, int width);
    void set_column_tag(size_t index, int tag) { columns_[index].tag = tag; }
    void clear_columns();

    // A new last row.
    list_item& add();
    // `count` new last rows, each given its texts, image and data by `make` before the
    // observers hear of them; they hear of all of them as one insertion.
    void append(size_t count, const std::function<void(list_item&)>& make);
    // A new row at `index` (clamped to the end).
    list_item& insert(size_t index);
    void remove(size_t index);
    void clear();
    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    list_item& item(size_t index) const { return *rows_[index]; }
    list_item& operator[](size_t index) const { return *rows_[index]; }

    // Stable sort of the rows; rows stay the same objects, with their data words.
    void sort(const comparison& compare);

    // The first selected row in row order, or null.
    list_item* selected() const;
    size_t selected_count() const { return selected_count_; }
    // The selected rows in row order.
    std::vector<list_item*> selection() const;
    // Only this row is selected afterwards (none for null).
    void select(list_item* row);
    void clear_selection() { select(nullptr); }
    list_item* focused() const { return focused_; }
    // Focuses the row (null: none).
    void set_focused(list_item* row);

    // A word the program keeps with the list (the news list keeps the shown node here).
    int tag() const { return tag_; }
    void set_tag(int tag) { tag_ = tag; }

    // Batches hold the view's painting; they nest, and only the outermost pair is
    // reported.
    void begin_update();
    void end_update();
    bool updating() const { return update_depth_ > 0; }

    void add_observer(list_observer* observer);
    void remove_observer(list_observer* observer);

private:
    friend class list_item;
    template <class Tell> void notify(Tell&& tell) const {
        for (size_t i = 0; i < observers_.size(); ++i)
            tell(*observers_[i]);
    }
    void changed(list_item& row, row_change what) {
        // A row still being made by append is no one's business yet.
        if (row.index_ >= rows_.size() || rows_[row.index_].get() != &row)
            return;
        notify([&](list_observer& o) { o.row_changed(row, what); });
    }
    void renumber(size_t from);
    // Sets one row's flag and reports the row; true when it changed.
    bool set_selected_flag(list_item& row, bool selected);
    void selection_set(list_item& row, bool selected);

    std::vector<std::unique_ptr<list_item>> rows_;
    std::vector<list_column> columns_;
    size_t selected_count_ = 0;
    list_item* focused_ = nullptr;
    int tag_ = 0;
    int update_depth_ = 0;
    std::vector<list_observer*> observers_;
};

// Holds a batch open for its lifetime.
class list_update {
public:
    explicit list_update(list_view& list) : list_(list) { list_.begin_update(); }
    ~list_update() { list_.end_update(); }
    list_update(const list_update&) = delete;
    list_update& operator=(const list_update&) = delete;

private:
    list_view& list_;
};

} // namespace platform
