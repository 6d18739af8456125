#pragma once
// How the program's trees (feeds, saved links, an import's) draw, open and describe their
// nodes: what the window's tree models ask of each node. No Qt.

#include "platform/node_look.h"
#include "platform/tree_node.h"

#include <string>

namespace orvik {

platform::node_look tree_node_look(const platform::tree_node& node);
std::string tree_node_tip(const platform::tree_node& node);
// Opens or closes a folder in the view and in its record, which the list file keeps.
void open_tree_node(platform::tree_node& node, bool open);
// The record's description as plain text; "" for a node without one.
std::string tree_node_description(const platform::tree_node& node);

} // namespace orvik
