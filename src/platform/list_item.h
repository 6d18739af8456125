#pragma once
// One row of a list_view: caption, sub-items (the texts of the further columns), image,
// a data word, selection and focus. Rows are made and destroyed only by their list;
// every change made through a row is reported to the list's observers.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class list_view;

class list_item {
public:
    list_item(const list_item&) = delete;
    list_item& operator=(const list_item&) = delete;

    list_view& list() const { return *list_; }
    // The row's current position; it changes when rows before it come or go, or on a sort.
    size_t index() const { return index_; }

    const std::string& caption() const { return caption_; }
    void set_caption(std::string caption);
    const std::vector<std::string>& sub_items() const { return sub_items_; }
    // The sub-item at `index`, or "" when the row has fewer.
    const std::string& sub_item(size_t index) const;
    void add_sub_item(std::string text);
    // Sets the sub-item at `index`, adding empty ones before it when the row has fewer.
    void set_sub_item(size_t index, std::string text);
    void clear_sub_items();
    int image() const { return image_; }
    void set_image(int image);
    std::intptr_t data() const { return data_; }
    void set_data(std::intptr_t data);

    bool selected() const { return selected_; }
    // Adds to or takes from the selection; other rows keep theirs.
    void set_selected(bool selected);
    bool focused() const;
    // Makes this row the focused one (only one row has the focus).
    void set_focused();
    // Asks the view to scroll the row into sight.
    void make_visible();

private:
    friend class list_view;
    list_item(list_view* list, size_t index) : list_(list), index_(index) {}

    list_view* list_;
    size_t index_;
    std::string caption_;
    std::vector<std::string> sub_items_;
    int image_ = -1;
    std::intptr_t data_ = 0;
    bool selected_ = false;
};

} // namespace platform
