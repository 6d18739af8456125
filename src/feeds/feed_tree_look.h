#pragma once
// The colours of the feed tree: folders bold, a selected feed highlighted (red when its
// last download failed), a paused feed grey, otherwise the colour of the record's group.

#include "platform/node_look.h"
#include "platform/tree_node.h"

namespace orvik {

platform::node_look feed_node_look(const platform::tree_node& node);

} // namespace orvik
