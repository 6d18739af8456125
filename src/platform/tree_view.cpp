/*
 * Owns all nodes through a hidden root and keeps the handle map, sibling indexes, depth-first list
 * and selection in step with them. A null parent in the public calls means the top level.
 * Insertions, removals and moves are announced, carried out, renumbered from the first affected
 * sibling, passed to shape_changed and then reported as done. The depth-first list is rebuilt only
 * when a position is asked for while order_valid_ is false. The selection is held twice, as a flag
 * in each node and as the list selection_, and both must change together; between calls current_
 * is null or one of the selected nodes.
 */
#include "platform/tree_view.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

// Shared by every tree, so that a handle names one node in the whole program.
node_handle next_handle() {
    // The increment comes before the value is returned, so handles start at 1 and 0 stays with the
    // hidden roots.
    static std::atomic<node_handle> counter{0};
    return ++counter;
}

} // namespace

// The root is not entered in by_handle_, so it cannot be found by handle and is not counted among
// the nodes.
tree_view::tree_view() : root_(new tree_node(this, nullptr, 0)) {}

tree_view::~tree_view() = default;

tree_node& tree_view::add(tree_node* parent, std::string text, std::unique_ptr<node_data> data) {
    const tree_node* owner = parent ? parent : root_.get();
    return insert(parent, owner->child_count(), std::move(text), std::move(data));
}

tree_node& tree_view::insert(tree_node* parent, size_t index, std::string text,
                             std::unique_ptr<node_data> data) {
    tree_node* owner = parent ? parent : root_.get();
    // Clamped before the announcement, so observers hear the real position; any index past the end
    // appends.
    index = std::min(index, owner->child_count());
    notify([&](tree_observer& o) { o.node_inserting(parent, index); });
    // The constructor is private and open to this class as a friend, which std::make_unique could
    // not use.
    std::unique_ptr<tree_node> made(new tree_node(this, owner, next_handle()));
    made->text_ = std::move(text);
    made->data_ = std::move(data);
    // The reference is taken before ownership moves into the vector; it stays valid because the
    // vector moves only the pointers, not the nodes.
    tree_node& node = *made;
    owner->children_.insert(owner->children_.begin() + static_cast<std::ptrdiff_t>(index),
                            std::move(made));
    renumber_children(*owner, index);
    by_handle_.emplace(node.handle_, &node);
    shape_changed();
    notify([&](tree_observer& o) { o.node_inserted(node); });
    return node;
}

void tree_view::remove(tree_node& node) {
    notify([&](tree_observer& o) { o.node_removing(node); });
    tree_node* owner = node.parent_;
    const size_t index = node.index_;
    // Must run while the node is still linked in, since the walk over the subtree depends on
    // parent and sibling links.
    const bool selection_touched = forget_subtree(node);
    std::unique_ptr<tree_node> doomed = std::move(owner->children_[index]);
    owner->children_.erase(owner->children_.begin() + static_cast<std::ptrdiff_t>(index));
    renumber_children(*owner, index);
    shape_changed();
    // The subtree is destroyed before node_removed, so observers get only the parent and the
    // former index; whatever they need from the node they must read in node_removing.
    doomed.reset();
    tree_node* outer_parent = outer(owner);
    notify([&](tree_observer& o) { o.node_removed(outer_parent, index); });
    if (selection_touched)
        notify([](tree_observer& o) { o.selection_changed(); });
}

// Drops the subtree's handles and takes its nodes out of the selection; true when the
// selection or the current node changed.
bool tree_view::forget_subtree(tree_node& node) {
    bool selection_touched = false;
    // Found before the loop, as the first node past the subtree; null means the subtree reaches
    // the end of the tree.
    const tree_node* stop = node.next_sibling_or_up();
    for (tree_node* n = &node; n && n != stop; n = n->next()) {
        by_handle_.erase(n->handle_);
        if (n->selected_) {
            // The flag is cleared without a node_changed report, since the node is about to go;
            // the caller sends one selection_changed after the removal.
            n->selected_ = false;
            selection_touched = true;
        }
        if (n == current_) {
            current_ = nullptr;
            selection_touched = true;
        }
    }
    if (!selection_touched)
        return false;
    // The cleared flags mark what to drop, so one pass suffices for a subtree of any size. If the
    // current node was among them, the last one still in the list takes over.
    std::erase_if(selection_, [](const tree_node* n) { return !n->selected_; });
    if (!current_ && !selection_.empty())
        current_ = selection_.back();
    return true;
}

void tree_view::clear() {
    notify([](tree_observer& o) { o.tree_clearing(); });
    const bool had_selection = !selection_.empty() || current_;
    selection_.clear();
    current_ = nullptr;
    by_handle_.clear();
    order_.clear();
    // An empty list is the correct order of an empty tree, so no rebuild is needed.
    order_valid_ = true;
    // The nodes are detached before they are destroyed, so the tree is already empty, with no
    // handle or selection pointing at them, while payload destructors run.
    auto doomed = std::move(root_->children_);
    root_->children_.clear();
    doomed.clear();
    notify([](tree_observer& o) { o.tree_cleared(); });
    if (had_selection)
        notify([](tree_observer& o) { o.selection_changed(); });
}

bool tree_view::move(tree_node& node, tree_node* parent, size_t index) {
    tree_node* owner = parent ? parent : root_.get();
    // A node cannot go into itself or its own subtree, which would cut that branch off from the
    // root.
    if (owner == &node || owner->is_below(&node))
        return false;
    index = std::min(index, owner->child_count());
    tree_node* old_owner = node.parent_;
    const size_t old_index = node.index_;
    // The index counts positions before the node is taken out, so both its own place and the one
    // just after it mean no change; this succeeds without telling observers.
    if (old_owner == owner && (index == old_index || index == old_index + 1))
        return true;
    notify([&](tree_observer& o) { o.node_moving(node, parent, index); });
    std::unique_ptr<tree_node> held = std::move(old_owner->children_[old_index]);
    old_owner->children_.erase(old_owner->children_.begin() +
                               static_cast<std::ptrdiff_t>(old_index));
    renumber_children(*old_owner, old_index);
    // Taking the node out shifted later siblings down by one. Moving A in A B C D to index 3 means
    // before D: B C D remains, the index becomes 2 and the result is B C A D. Observers of
    // node_moving were given the 3.
    if (old_owner == owner && index > old_index)
        --index;
    node.parent_ = owner;
    owner->children_.insert(owner->children_.begin() + static_cast<std::ptrdiff_t>(index),
                            std::move(held));
    renumber_children(*owner, index);
    shape_changed();
    notify([&](tree_observer& o) { o.node_moved(node); });
    return true;
}

// Sorts each set of siblings separately, so no node changes its parent, and equal siblings keep
// their order. The function must be a strict ordering that gives false for equal nodes, as
// std::stable_sort requires. An explicit list of pending parents replaces recursion, so depth does
// not use up the native stack.
void tree_view::sort(const std::function<bool(const tree_node&, const tree_node&)>& less) {
    notify([](tree_observer& o) { o.layout_changing(); });
    auto by = [&](const std::unique_ptr<tree_node>& a, const std::unique_ptr<tree_node>& b) {
        return less(*a, *b);
    };
    std::vector<tree_node*> pending{root_.get()};
    while (!pending.empty()) {
        tree_node* owner = pending.back();
        pending.pop_back();
        std::stable_sort(owner->children_.begin(), owner->children_.end(), by);
        renumber_children(*owner, 0);
        for (auto& child : owner->children_)
            if (child->has_children())
                pending.push_back(child.get());
    }
    shape_changed();
    notify([](tree_observer& o) { o.layout_changed(); });
}

// May rebuild the whole list on the first call after a change of shape; later calls are plain
// lookups. An index past the end gives null.
tree_node* tree_view::node_at(size_t absolute_index) {
    if (!order_valid_)
        renumber_order();
    return absolute_index < order_.size() ? order_[absolute_index] : nullptr;
}

tree_node* tree_view::find(node_handle handle) const {
    const auto found = by_handle_.find(handle);
    return found == by_handle_.end() ? nullptr : found->second;
}

// The next node is read from the current one after the visit, so the visitor must not remove the
// node it is given.
void tree_view::for_each(const std::function<void(tree_node&)>& visit) const {
    for (tree_node* n = first(); n; n = n->next())
        visit(*n);
}

void tree_view::select(tree_node* node) {
    // Starts from the current node, because it can change while the set of selected nodes stays
    // the same.
    bool changed_any = current_ != node;
    for (tree_node* n : selection_)
        if (n != node) {
            set_selected_flag(*n, false);
            changed_any = true;
        }
    selection_.clear();
    if (node) {
        if (!node->selected_) {
            set_selected_flag(*node, true);
            changed_any = true;
        }
        selection_.push_back(node);
    }
    current_ = node;
    if (changed_any)
        notify([](tree_observer& o) { o.selection_changed(); });
}

// A node that is already selected keeps its place in the list but still becomes the current one.
void tree_view::add_to_selection(tree_node& node) {
    bool changed_any = current_ != &node;
    if (!node.selected_) {
        set_selected_flag(node, true);
        selection_.push_back(&node);
        changed_any = true;
    }
    current_ = &node;
    if (changed_any)
        notify([](tree_observer& o) { o.selection_changed(); });
}

void tree_view::deselect(tree_node& node) {
    if (!node.selected_)
        return;
    set_selected_flag(node, false);
    std::erase(selection_, &node);
    if (current_ == &node)
        current_ = selection_.empty() ? nullptr : selection_.back();
    notify([](tree_observer& o) { o.selection_changed(); });
}

// Nodes that stay selected keep their old order and new ones follow: with A, B, C selected, asking
// for D, C, A gives A, C, D. Null entries are skipped, and a repeated node is added once because
// its flag is already set the second time.
void tree_view::set_selection(const std::vector<tree_node*>& nodes, tree_node* current) {
    bool changed_any = false;
    for (tree_node* n : selection_)
        if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) {
            set_selected_flag(*n, false);
            changed_any = true;
        }
    std::erase_if(selection_, [](const tree_node* n) { return !n->selected_; });
    for (tree_node* n : nodes)
        if (n && !n->selected_) {
            set_selected_flag(*n, true);
            selection_.push_back(n);
            changed_any = true;
        }
    // The requested node becomes current only if it ended up selected; otherwise the last in the
    // list does, here D, or null for an empty selection.
    tree_node* now_current = current && current->selected_ ? current
                             : selection_.empty()          ? nullptr
                                                           : selection_.back();
    if (now_current != current_) {
        current_ = now_current;
        changed_any = true;
    }
    if (changed_any)
        notify([](tree_observer& o) { o.selection_changed(); });
}

// Leaves out nodes with a selected ancestor at any height, so a caller acting on whole subtrees
// meets each one once. If a folder and an item inside it are selected, only the folder is
// returned. The order is that of the selection.
std::vector<tree_node*> tree_view::selection_roots() const {
    std::vector<tree_node*> roots;
    for (tree_node* n : selection_) {
        bool below_another = false;
        for (const tree_node* up = n->parent(); up && !below_another; up = up->parent())
            below_another = up->selected_;
        if (!below_another)
            roots.push_back(n);
    }
    return roots;
}

// Calls may nest: only the outermost pair is reported to observers, and an end without a begin is
// ignored.
void tree_view::begin_update() {
    if (update_depth_++ == 0)
        notify([](tree_observer& o) { o.update_begun(); });
}

void tree_view::end_update() {
    if (update_depth_ > 0 && --update_depth_ == 0)
        notify([](tree_observer& o) { o.update_ended(); });
}

void tree_view::add_observer(tree_observer* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void tree_view::remove_observer(tree_observer* observer) {
    std::erase(observers_, observer);
}

void tree_view::changed(tree_node& node, node_change what) {
    notify([&](tree_observer& o) { o.node_changed(node, what); });
}

void tree_view::renumber_children(tree_node& parent, size_t from) {
    for (size_t i = from; i < parent.children_.size(); ++i)
        parent.children_[i]->index_ = i;
}

void tree_view::renumber_order() {
    order_.clear();
    // Each node except the hidden root has one entry in by_handle_, so its size is the exact
    // length of the list.
    order_.reserve(by_handle_.size());
    for (tree_node* n = first(); n; n = n->next()) {
        n->absolute_index_ = order_.size();
        order_.push_back(n);
    }
    order_valid_ = true;
}

size_t tree_view::absolute_index(const tree_node& node) {
    if (!order_valid_)
        renumber_order();
    return node.absolute_index_;
}

// Changes and reports the flag only; the caller must bring selection_ into line and send
// selection_changed once at the end.
void tree_view::set_selected_flag(tree_node& node, bool selected) {
    node.selected_ = selected;
    changed(node, node_change::selected);
}

void tree_view::set_expanded(tree_node& node, bool expanded) {
    if (node.expanded_ == expanded)
        return;
    node.expanded_ = expanded;
    changed(node, node_change::expanded);
}

} // namespace platform
