/*
 * Flips feeds between paused and active, going down through folders, and marks the list modified
 * once for each feed flipped.
 */
#include "feeds/pause_toggle.h"

#include "core/locking.h"
#include "feeds/feed_node.h"

namespace orvik {

bool toggle_pause(platform::tree_node& node, opml2tree& feed_list) {
    feed_t* record = record_of(node);
    if (!record)
        return true;
    if (is_folder(*record)) {
        for (size_t i = 0; i < node.child_count(); ++i)
            toggle_pause(*node.child(i), feed_list);
        return true;
    }
    const bool resumed = record->state == std::string("paused");
    // Any state other than "paused" counts as active, so the first flip pauses it.
    record->state = std::string(resumed ? "active" : "paused");
    // A finished download's mark goes; one under way keeps showing.
    if (record->download_state != feed_state::queued &&
        record->download_state != feed_state::downloading)
        record->download_state = feed_state::idle;
    apply_image(node);
    proxy_lock_ptr<opml2tree>(feed_list)->set_modified();
    return resumed;
}

} // namespace orvik
