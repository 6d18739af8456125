#pragma once
// The items a news list and a page show: one feed's, and a folder's, which are those of
// every feed below it together, newest first. A feed's items come from stored_feed_items
// alone, so that another source of items can take its place there.

#include "content/channel.h"
#include "feeds/feed.h"
#include "feeds/feed_paths.h"
#include "platform/tree_node.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orvik {

// The feed's items as the program holds text (windows-1251 with character references, the
// encoding "windows-1251"), links made absolute; today from its stored document. Empty
// when it has none or it cannot be read; an HTML page stored in its place has no items.
channel_t stored_feed_items(const feed_t& feed, const feed_paths& paths);

struct folder_items {
    // Every item of the feeds below the folder, newest first (items of one date in tree
    // and document order), at most channel_t::max_items of the newest; the folder's title.
    channel_t channel;
    // Item i came from the feed of node feed_nodes[i], whose read marks are kept under
    // reading_keys[i].
    std::vector<platform::node_handle> feed_nodes;
    std::vector<std::string> reading_keys;
};

folder_items collect_folder_items(const platform::tree_node& folder, const feed_paths& paths);

} // namespace orvik
