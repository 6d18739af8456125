#pragma once
// Tests name a feed's situation by the image the tree shows for it; this gives the node's
// record the state behind that image, so the tree draws it again.

#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"

namespace test_support {

inline void show_state(platform::tree_node& node, int image) {
    using namespace orvik;
    feed_t* record = record_of(node);
    if (!record)
        return;
    feed_state state = feed_state::idle;
    switch (image) {
    case tree_image::paused:
    case tree_image::paused_selected:
        record->state = std::string("paused");
        break;
    case tree_image::queued:
        state = feed_state::queued;
        break;
    case tree_image::downloading:
        state = feed_state::downloading;
        break;
    case tree_image::new_items:
        state = feed_state::new_items;
        break;
    case tree_image::nothing_new:
        state = feed_state::nothing_new;
        break;
    case tree_image::failed:
        state = feed_state::failed;
        break;
    default:
        break;
    }
    set_feed_state(node, state);
}

} // namespace test_support
