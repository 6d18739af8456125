#pragma once
// The tree of the platform layer: our own data, shown by a window-system view through
// an adapter that listens as a tree_observer. Main thread only.
//
// Costs: adding at the end of a level, changing a node, selecting and opening are O(1)
// (opening a node also opens nothing else); looking a node up by handle is O(1); the
// absolute positions are renumbered once, lazily, after the shape of the tree changed.

#include "platform/tree_node.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// What changed in a node, for tree_observer::node_changed.
enum class node_change : unsigned {
    text = 1,
    image = 2, // image, selected image or state image
    expanded = 4,
    selected = 8,
    data = 16,
};

// Told of every change. Structural changes come in pairs, the first before the tree
// changes (so that a model adapter can announce it) and the second after. A parent of
// null means the top level.
class tree_observer {
public:
    virtual ~tree_observer() = default;
    virtual void update_begun() {}
    virtual void update_ended() {}
    virtual void node_inserting(tree_node* /*parent*/, size_t /*index*/) {}
    virtual void node_inserted(tree_node& /*node*/) {}
    // The node and its subtree are about to go; they are still whole.
    virtual void node_removing(tree_node& /*node*/) {}
    virtual void node_removed(tree_node* /*parent*/, size_t /*index*/) {}
    // `index` counts the new parent's children before the node leaves its old place.
    virtual void node_moving(tree_node& /*node*/, tree_node* /*new_parent*/, size_t /*index*/) {}
    virtual void node_moved(tree_node& /*node*/) {}
    // Children of some levels are about to be put in another order, and have been.
    virtual void layout_changing() {}
    virtual void layout_changed() {}
    virtual void tree_clearing() {}
    virtual void tree_cleared() {}
    virtual void node_changed(tree_node& /*node*/, node_change /*what*/) {}
    // After one selection operation, when the selection differs from before.
    virtual void selection_changed() {}
};

class tree_view {
public:
    tree_view();
    ~tree_view();
    tree_view(const tree_view&) = delete;
    tree_view& operator=(const tree_view&) = delete;

    // A new last child of `parent` (null: a new last node of the top level).
    tree_node& add(tree_node* parent, std::string text, std::unique_ptr<node_data> data = {});
    // A new node at `index` among the children of `parent` (clamped to the end).
    tree_node& insert(tree_node* parent, size_t index, std::string text,
                      std::unique_ptr<node_data> data = {});
    // Deletes the node, its subtree and their payloads; they leave the selection.
    void remove(tree_node& node);
    void clear();
    // Moves the node with its subtree in front of the child now at `index` of `parent`
    // (at the end when `index` is the child count). False, and nothing moves, when
    // `parent` is the node itself or lies below it.
    bool move(tree_node& node, tree_node* parent, size_t index);
    // Stable sort of every level.
    void sort(const std::function<bool(const tree_node&, const tree_node&)>& less);

    size_t top_count() const { return root_->child_count(); }
    tree_node* top(size_t index) const { return root_->child(index); }
    tree_node* first() const { return root_->first_child(); }
    // All nodes, at every level.
    size_t size() const { return by_handle_.size(); }
    bool empty() const { return root_->children_.empty(); }
    // The node at a depth-first position, or null.
    tree_node* node_at(size_t absolute_index);
    // The node of a handle, or null when it is gone (or never was in this tree).
    tree_node* find(node_handle handle) const;
    // Calls `visit` for every node in depth-first order.
    void for_each(const std::function<void(tree_node&)>& visit) const;

    // The current node: the one selected last, or null.
    tree_node* selected() const { return current_; }
    // Every selected node, in the order they were selected.
    const std::vector<tree_node*>& selection() const { return selection_; }
    // Only this node is selected afterwards (none for null).
    void select(tree_node* node);
    // Adds to the selection and makes the node current.
    void add_to_selection(tree_node& node);
    void deselect(tree_node& node);
    void clear_selection() { select(nullptr); }
    // The selection becomes `nodes` at once, with one notice: those selected before keep
    // their order, the others follow in the order given. `current` becomes current when it
    // is among them, else the last of the selection.
    void set_selection(const std::vector<tree_node*>& nodes, tree_node* current);
    // The selected nodes that do not lie below another selected node, in selection order:
    // what a command on the selection acts on once, folders taking their subtrees along.
    std::vector<tree_node*> selection_roots() const;

    // Batches tell observers that many changes follow (a view may hold its painting);
    // they nest, and only the outermost pair is reported.
    void begin_update();
    void end_update();
    bool updating() const { return update_depth_ > 0; }

    void add_observer(tree_observer* observer);
    void remove_observer(tree_observer* observer);

private:
    friend class tree_node;
    tree_node* outer(tree_node* parent) const { return parent == root_.get() ? nullptr : parent; }
    template <class Tell> void notify(Tell&& tell) const {
        for (size_t i = 0; i < observers_.size(); ++i)
            tell(*observers_[i]);
    }
    void changed(tree_node& node, node_change what);
    void renumber_children(tree_node& parent, size_t from);
    void shape_changed() { order_valid_ = false; }
    void renumber_order();
    size_t absolute_index(const tree_node& node);
    bool forget_subtree(tree_node& node);
    void set_selected_flag(tree_node& node, bool selected);
    void set_expanded(tree_node& node, bool expanded);

    std::unique_ptr<tree_node> root_;
    std::unordered_map<node_handle, tree_node*> by_handle_;
    std::vector<tree_node*> selection_;
    tree_node* current_ = nullptr;
    std::vector<tree_node*> order_;
    bool order_valid_ = true;
    int update_depth_ = 0;
    std::vector<tree_observer*> observers_;
};

// Holds a batch open for its lifetime.
class tree_update {
public:
    explicit tree_update(tree_view& tree) : tree_(tree) { tree_.begin_update(); }
    ~tree_update() { tree_.end_update(); }
    tree_update(const tree_update&) = delete;
    tree_update& operator=(const tree_update&) = delete;

private:
    tree_view& tree_;
};

} // namespace platform
