#include "manage/move_node.h"

#include "core/locking.h"
#include "feeds/feed_node.h"

namespace orvik {

bool move_node(platform::tree_node* target, platform::tree_node* node) {
    if (!target || !node)
        return true;
    if (target == node || target == node->parent() || target->is_below(node))
        return false;
    // The starred items' node stays at the top, alone; a view holds no nodes.
    const feed_t* moved = record_of(*node);
    const feed_t* onto = record_of(*target);
    if ((moved && moved->starred_view) || (onto && onto->starred_view))
        return false;
    platform::tree_view& tree = node->tree();
    if (onto && is_item_view(*onto))
        return tree.move(*node, target->parent(), target->index() + 1);
    if (is_folder_node(*target))
        return tree.move(*node, target, target->child_count());
    return tree.move(*node, target->parent(), target->index());
}

namespace {

void open_with_descendants(platform::tree_node& node) {
    set_node_open(node, true);
    for (size_t i = 0; i < node.child_count(); ++i)
        open_with_descendants(*node.child(i));
}

} // namespace

bool drop_selection_on(platform::tree_view& tree, platform::tree_node* target,
                       opml2tree& feed_list) {
    // A folder chosen with nodes inside it takes them along; they do not move on their own.
    const std::vector<platform::tree_node*> chosen = tree.selection_roots();
    if (!target || chosen.empty())
        return false;
    // A folder cannot go into itself: then nothing moves, rather than a part.
    for (const platform::tree_node* node : chosen)
        if (target == node || target->is_below(node))
            return false;
    bool moved = false;
    for (platform::tree_node* node : chosen)
        moved |= move_node(target, node); // false: already in the target folder
    if (!moved)
        return false;
    open_with_descendants(*target);
    target->make_visible();
    proxy_lock_ptr<opml2tree>(feed_list)->set_modified();
    return true;
}

} // namespace orvik
