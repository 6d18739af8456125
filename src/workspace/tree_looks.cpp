/*
 * Forwards the tree models' questions to the feed node functions. Only the description is worked
 * out here, by decoding its entities, with an empty string for a node that has no record.
 */
#include "workspace/tree_looks.h"

#include "content/entities.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"

namespace orvik {

platform::node_look tree_node_look(const platform::tree_node& node) {
    return feed_node_look(node);
}

std::string tree_node_tip(const platform::tree_node& node) {
    return feed_node_tip(node);
}

void open_tree_node(platform::tree_node& node, bool open) {
    set_node_open(node, open);
}

std::string tree_node_description(const platform::tree_node& node) {
    const feed_t* record = record_of(node);
    return record ? decode_entities(record->description.value()) : std::string();
}

} // namespace orvik
