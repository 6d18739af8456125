#pragma once
// Pausing and resuming feeds from the tree. Main thread only.

#include "feeds/opml2tree.h"
#include "platform/tree_node.h"

namespace orvik {

// A feed flips between paused and active (with its images) and the list is marked
// modified; a folder flips each feed below it on its own. False when a feed became
// paused; true otherwise, also for a node without a record.
bool toggle_pause(platform::tree_node& node, opml2tree& feed_list);

} // namespace orvik
