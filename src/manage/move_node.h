#pragma once
// Moving nodes of the feed tree: by command and by dragging. Main thread only.

#include "feeds/opml2tree.h"
#include "platform/tree_node.h"
#include "platform/tree_view.h"

namespace orvik {

// Onto a folder: the node becomes its last child; onto anything else: the node goes in
// front of it, at its level. The node keeps its record, images and children. False, and
// nothing moves, when the target is the node, its parent or below it; true when either
// is missing (nothing to do).
bool move_node(platform::tree_node* target, platform::tree_node* node);

// A drop on `target` moves the tree's selection there, feeds and folders with what is
// below them, in the order they were selected; nothing moves when the target is one of
// them or lies below one. When something moved the target opens with everything below it,
// shows, and the list is marked modified. True when something moved.
bool drop_selection_on(platform::tree_view& tree, platform::tree_node* target,
                       opml2tree& feed_list);

} // namespace orvik
