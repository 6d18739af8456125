#include "feeds/feed_node.h"

#include "content/entities.h"

#include <cstdlib>

namespace orvik {

feed_t* record_of(const platform::tree_node& node) {
    return node.data_as<feed_t>();
}

bool is_folder_node(const platform::tree_node& node) {
    switch (node.image()) {
    case tree_image::folder_open:
    case tree_image::folder_open_selected:
    case tree_image::folder_closed:
    case tree_image::folder_closed_selected:
        return true;
    default:
        return false;
    }
}

bool is_idle_feed_node(const platform::tree_node& node) {
    switch (node.image()) {
    case tree_image::feed_selected:
    case tree_image::feed:
    case tree_image::new_items:
    case tree_image::failed:
    case tree_image::nothing_new:
        return true;
    default:
        return false;
    }
}

std::string node_caption(feed_t& record, bool counters) {
    std::string caption = decode_entities(record.title.value());
    if (is_folder(record))
        return caption;
    if (!record.count.is_set()) {
        record.count = "0";
        return caption;
    }
    record.marked = counters;
    const std::string& count = record.count.value();
    if (std::atol(count.c_str()) <= 0)
        return caption;
    if (!counters)
        return caption + " [" + count + "]";
    if (!record.countUpdated.is_set()) {
        record.countUpdated = "0";
        return caption + " [" + count + "/" + count + "]";
    }
    if (record.countUpdated.value() == "0")
        return caption + " [" + count + "]";
    return caption + " [" + count + "/" + record.countUpdated.value() + "]";
}

void apply_image(platform::tree_node& node) {
    const feed_t* record = record_of(node);
    if (!record)
        return;
    if (is_folder(*record)) {
        if (record->expanded == "true")
            node.set_images(tree_image::folder_open, tree_image::folder_open_selected);
        else
            node.set_images(tree_image::folder_closed, tree_image::folder_closed_selected);
    } else if (record->state == "paused") {
        node.set_images(tree_image::paused, tree_image::paused_selected);
    } else {
        node.set_images(tree_image::feed, tree_image::feed_selected);
    }
}

} // namespace orvik
