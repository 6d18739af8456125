/*
 * Holds one node's own state and finds its neighbours through parent_, index_ and the parent's
 * children_, without searching. Setters that would change nothing return early; the others store
 * the value and then report through the tree, so observers read the new state. The topmost parent_
 * is the tree's hidden root: walks that use parent_ pass through it, while parent() hides it from
 * callers. Expansion and the absolute index are delegated to the tree.
 */
#include "platform/tree_node.h"

#include "platform/tree_view.h"

namespace platform {

tree_node::tree_node(tree_view* tree, tree_node* parent, node_handle handle)
    : tree_(tree), parent_(parent), handle_(handle) {}

// Children are taken apart in a flat loop, so that a very deep tree does not exhaust the
// native stack through nested destructors.
tree_node::~tree_node() {
    std::vector<std::unique_ptr<tree_node>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<tree_node> last = std::move(pending.back());
        pending.pop_back();
        // The children move to the list before their parent dies at the end of this pass, so its
        // own destructor finds nothing left to descend into.
        for (auto& child : last->children_)
            pending.push_back(std::move(child));
        last->children_.clear();
    }
}

void tree_node::set_text(std::string text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    tree_->changed(*this, node_change::text);
}

void tree_node::set_image(int image) {
    set_images(image, selected_image_);
}

void tree_node::set_selected_image(int image) {
    set_images(image_, image);
}

void tree_node::set_images(int image, int selected_image) {
    if (image == image_ && selected_image == selected_image_)
        return;
    image_ = image;
    selected_image_ = selected_image;
    tree_->changed(*this, node_change::image);
}

void tree_node::set_state_image(int image) {
    if (image == state_image_)
        return;
    state_image_ = image;
    tree_->changed(*this, node_change::image);
}

// The old payload is destroyed before the report goes out, and the report is sent even when null
// replaces null.
void tree_node::set_data(std::unique_ptr<node_data> data) {
    data_ = std::move(data);
    tree_->changed(*this, node_change::data);
}

std::unique_ptr<node_data> tree_node::take_data() {
    auto taken = std::move(data_);
    if (taken)
        tree_->changed(*this, node_change::data);
    return taken;
}

tree_node* tree_node::parent() const {
    return parent_ ? tree_->outer(parent_) : nullptr;
}

int tree_node::level() const {
    int depth = 0;
    for (const tree_node* up = parent(); up; up = up->parent())
        ++depth;
    return depth;
}

// Relies on index_ matching the place in children_, which the tree renews after each insertion,
// removal, move or sort.
tree_node* tree_node::next_sibling() const {
    if (!parent_ || index_ + 1 >= parent_->children_.size())
        return nullptr;
    return parent_->children_[index_ + 1].get();
}

tree_node* tree_node::prev_sibling() const {
    if (!parent_ || index_ == 0)
        return nullptr;
    return parent_->children_[index_ - 1].get();
}

tree_node* tree_node::next() const {
    if (!children_.empty())
        return children_.front().get();
    return next_sibling_or_up();
}

size_t tree_node::absolute_index() const {
    return tree_->absolute_index(*this);
}

// A node is not below itself. The walk includes the hidden root, so every other node counts as
// below it.
bool tree_node::is_below(const tree_node* ancestor) const {
    if (!ancestor)
        return false;
    for (const tree_node* up = parent_; up; up = up->parent_)
        if (up == ancestor)
            return true;
    return false;
}

void tree_node::set_expanded(bool expanded) {
    tree_->set_expanded(*this, expanded);
}

void tree_node::expand_all(bool expanded) {
    tree_update batch(*tree_);
    set_expanded(expanded);
    // The first node outside the subtree ends the walk; it is null when the subtree is the last in
    // the tree, and then the walk runs to the end.
    const tree_node* stop = next_sibling_or_up();
    for (tree_node* n = first_child(); n && n != stop; n = n->next())
        n->set_expanded(expanded);
}

void tree_node::make_visible() {
    for (tree_node* up = parent(); up; up = up->parent())
        up->set_expanded(true);
}

// Climbs until some level has a following sibling. With A holding A1 and A2, and B after A, the
// result for A2 is B; for B it is null.
tree_node* tree_node::next_sibling_or_up() const {
    for (const tree_node* up = this; up->parent_; up = up->parent_)
        if (tree_node* sibling = up->next_sibling())
            return sibling;
    return nullptr;
}

} // namespace platform
