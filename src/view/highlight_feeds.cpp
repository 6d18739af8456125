/*
 * Moves feeds between the updated states and idle by the age of their dateModified, and refreshes
 * image and caption to match. Highlighting handles feeds in a first pass over the tree and folders
 * in a second, both under one tree_update. Clearing needs one pass and ignores dates.
 */
#include "view/highlight_feeds.h"

#include "content/date_time.h"
#include "feeds/feed_node.h"

namespace orvik {

namespace {

bool busy(const feed_t& record) {
    return record.download_state == feed_state::queued ||
           record.download_state == feed_state::downloading;
}

bool shows_updated(const feed_t& record) {
    return record.download_state == feed_state::new_items ||
           record.download_state == feed_state::nothing_new;
}

// The record's state is set directly: a mark says nothing about the last download, so
// the stored failure stays as it is.
void unmark(platform::tree_node& node, feed_t& record) {
    // Only the two updated states fall back to idle, so clearing marks during a download leaves
    // queued and downloading as they are.
    if (shows_updated(record))
        record.download_state = feed_state::idle;
    apply_image(node);
}

void mark(platform::tree_node& node, feed_t& record) {
    node.set_text(node_caption(record, true));
    // A missing count and the exact text "0" both give nothing_new; "3" gives new_items.
    const bool none_updated =
        !record.countUpdated.has_content() || record.countUpdated.value() == "0";
    record.download_state = none_updated ? feed_state::nothing_new : feed_state::new_items;
    apply_image(node);
}

} // namespace

void highlight_updated_feeds(platform::tree_view& tree, int days, const clock& time) {
    const date_time now = local_date_time(time.now());
    platform::tree_update batch(tree);
    tree.for_each([&](platform::tree_node& node) {
        feed_t* record = record_of(node);
        if (!record || is_folder(*record) || busy(*record) || !record->dateModified.has_content())
            return;
        const auto modified = read_date_text(record->dateModified.value());
        if (!modified)
            return;
        // The cast drops the fraction: with days 2, an age of 2.9 counts as 2 and is recent, while
        // 3.0 is not. A date ahead of the clock gives a negative age, which passes when days is
        // above 0, but with days 0 only if it is less than one day ahead.
        const auto whole_days = static_cast<long long>(now - *modified);
        const bool recent = days == 0 ? whole_days == 0 : whole_days <= days;
        if (recent)
            mark(node, *record);
        else
            unmark(node, *record);
    });
    tree.for_each([](platform::tree_node& node) {
        if (feed_t* record = record_of(node); record && is_folder(*record))
            node.set_text(node_caption(*record, true));
    });
}

void clear_feed_marks(platform::tree_view& tree) {
    platform::tree_update batch(tree);
    tree.for_each([](platform::tree_node& node) {
        if (feed_t* record = record_of(node)) {
            unmark(node, *record);
            node.set_text(node_caption(*record, false));
        }
    });
}

} // namespace orvik
