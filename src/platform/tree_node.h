#pragma once
// One node of a tree_view: caption, images, an owned payload, children in order, open
// and selection state, and a handle that stays unique for the whole run. Nodes are made
// and destroyed only by their tree_view; every change made through a node is reported
// to the tree's observers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class tree_view;

// Base of whatever a node carries (a feed record, a saved link). The node owns it and
// deletes it with itself; the tree never looks inside.
class node_data {
public:
    virtual ~node_data() = default;
};

using node_handle = std::uint64_t;

class tree_node {
public:
    tree_node(const tree_node&) = delete;
    tree_node& operator=(const tree_node&) = delete;
    ~tree_node();

    tree_view& tree() const { return *tree_; }
    // Never 0, never given to another node while the program runs.
    node_handle handle() const { return handle_; }

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    int image() const { return image_; }
    int selected_image() const { return selected_image_; }
    int state_image() const { return state_image_; }
    void set_image(int image);
    void set_selected_image(int image);
    void set_state_image(int image);
    // Both at once, reported as one change.
    void set_images(int image, int selected_image);

    node_data* data() const { return data_.get(); }
    template <class T> T* data_as() const { return dynamic_cast<T*>(data_.get()); }
    // Takes ownership; the payload held before is deleted.
    void set_data(std::unique_ptr<node_data> data);
    std::unique_ptr<node_data> take_data();

    // Null for a node of the top level.
    tree_node* parent() const;
    size_t child_count() const { return children_.size(); }
    bool has_children() const { return !children_.empty(); }
    tree_node* child(size_t index) const { return children_[index].get(); }
    tree_node* first_child() const { return children_.empty() ? nullptr : children_[0].get(); }
    tree_node* last_child() const { return children_.empty() ? nullptr : children_.back().get(); }
    // Position among the parent's children (top-level nodes count among the top level).
    size_t index() const { return index_; }
    // 0 for the top level.
    int level() const;
    tree_node* next_sibling() const;
    tree_node* prev_sibling() const;
    // The next node in depth-first order (children before siblings), or null at the end.
    tree_node* next() const;
    // Position in depth-first order over the whole tree, open or not.
    size_t absolute_index() const;
    // True when `ancestor` is this node's parent, grandparent, and so on.
    bool is_below(const tree_node* ancestor) const;

    bool expanded() const { return expanded_; }
    void set_expanded(bool expanded);
    // Opens or closes this node and everything below it.
    void expand_all(bool expanded);
    // Opens every ancestor so that the node can be seen.
    void make_visible();

    bool selected() const { return selected_; }

private:
    friend class tree_view;
    tree_node(tree_view* tree, tree_node* parent, node_handle handle);
    // The first node after this one's subtree in depth-first order, or null.
    tree_node* next_sibling_or_up() const;

    tree_view* tree_;
    tree_node* parent_; // the tree's hidden root for top-level nodes
    node_handle handle_;
    std::string text_;
    int image_ = -1;
    int selected_image_ = -1;
    int state_image_ = -1;
    bool expanded_ = false;
    bool selected_ = false;
    size_t index_ = 0;
    size_t absolute_index_ = 0;
    std::unique_ptr<node_data> data_;
    std::vector<std::unique_ptr<tree_node>> children_;
};

} // namespace platform
