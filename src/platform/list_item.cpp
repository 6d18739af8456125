/*
 * Row setters store the new value first and then report it to the list, which tells the observers.
 * Selection and focus go through the list, which keeps the count of selected rows and the one
 * focused pointer. Setting the image a row already has sends no notice.
 */
#include "platform/list_item.h"

#include "platform/list_view.h"

namespace platform {

namespace {
// sub_item returns a reference, so its empty answer needs a string that outlives the call.
const std::string no_text;
}

void list_item::set_caption(std::string caption) {
    caption_ = std::move(caption);
    list_->changed(*this, row_change::caption);
}

const std::string& list_item::sub_item(size_t index) const {
    return index < sub_items_.size() ? sub_items_[index] : no_text;
}

void list_item::add_sub_item(std::string text) {
    sub_items_.push_back(std::move(text));
    list_->changed(*this, row_change::sub_items);
}

void list_item::set_sub_item(size_t index, std::string text) {
    // Index 2 on a row without sub-items grows it to three, the first two empty.
    if (index >= sub_items_.size())
        sub_items_.resize(index + 1);
    sub_items_[index] = std::move(text);
    list_->changed(*this, row_change::sub_items);
}

void list_item::clear_sub_items() {
    if (sub_items_.empty())
        return;
    sub_items_.clear();
    list_->changed(*this, row_change::sub_items);
}

void list_item::set_image(int image) {
    if (image_ == image)
        return;
    image_ = image;
    list_->changed(*this, row_change::image);
}

void list_item::set_data(std::intptr_t data) {
    data_ = data;
    list_->changed(*this, row_change::data);
}

void list_item::set_selected(bool selected) {
    list_->selection_set(*this, selected);
}

bool list_item::focused() const {
    return list_->focused_ == this;
}

void list_item::set_focused() {
    list_->set_focused(this);
}

void list_item::make_visible() {
    list_->notify([this](list_observer& o) { o.scroll_requested(*this); });
}

} // namespace platform
