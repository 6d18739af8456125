#include "feeds/feed_node.h"

#include "content/entities.h"
#include "feeds/feed_tree_look.h"

#include <cstdlib>

namespace orvik {

feed_t* record_of(const platform::tree_node& node) {
    return node.data_as<feed_t>();
}

bool is_folder_node(const platform::tree_node& node) {
    const feed_t* record = record_of(node);
    return record && is_folder(*record);
}

bool shows_paused(const feed_t& record) {
    return is_paused(record) && record.download_state == feed_state::idle;
}

bool is_idle_feed_node(const platform::tree_node& node) {
    const feed_t* record = record_of(node);
    if (!record || is_folder(*record) || shows_paused(*record))
        return false;
    return record->download_state != feed_state::queued &&
           record->download_state != feed_state::downloading;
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
    if (const feed_t* record = record_of(node)) {
        const tree_images images = feed_tree_images(*record);
        node.set_images(images.image, images.selected_image);
    }
}

void set_node_open(platform::tree_node& node, bool expanded) {
    node.set_expanded(expanded);
    if (feed_t* record = record_of(node)) {
        record->expanded = std::string(expanded ? "true" : "false");
        apply_image(node);
    }
}

void set_feed_state(platform::tree_node& node, feed_state state) {
    if (feed_t* record = record_of(node)) {
        record->download_state = state;
        // The list keeps the last outcome's failure across a restart; a success clears it.
        if (state == feed_state::failed && !record->status.empty())
            record->lastFailure = escape_xml(record->status);
        else if (state == feed_state::new_items || state == feed_state::nothing_new)
            record->lastFailure.reset();
        apply_image(node);
    }
}

feed_state feed_state_of(const platform::tree_node& node) {
    const feed_t* record = record_of(node);
    return record ? record->download_state : feed_state::idle;
}

} // namespace orvik
