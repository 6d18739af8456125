#pragma once
// How the feed tree draws a node, derived from its record and nothing else: the images
// (folder open or closed, paused, and the feed's state in the current run) and the
// colours (folders bold, a selected feed highlighted, red when its last download failed,
// a paused feed grey, otherwise the colour of the record's group).

#include "feeds/feed.h"
#include "platform/node_look.h"
#include "platform/tree_node.h"

#include <cstdint>
#include <string>

namespace orvik {

// Image indexes of the tree; each name says what the node shows.
namespace tree_image {
inline constexpr int feed_selected = 0;
inline constexpr int feed = 1;
inline constexpr int new_items = 2;
inline constexpr int failed = 3;
inline constexpr int queued = 4;
inline constexpr int paused = 5;
inline constexpr int folder_open = 6;
inline constexpr int folder_open_selected = 7;
inline constexpr int paused_selected = 8;
inline constexpr int folder_closed = 9;
inline constexpr int folder_closed_selected = 11;
inline constexpr int downloading = 20;
inline constexpr int nothing_new = 21;
inline constexpr int starred_items = 22;
inline constexpr int saved_search = 23;
inline constexpr int broken_search = 24;
} // namespace tree_image

struct tree_images {
    int image;
    int selected_image;
    bool operator==(const tree_images&) const = default;
};

// The nodes that list items of other feeds.
enum class item_view_kind : std::uint8_t { starred, search };

struct item_view_look {
    tree_images images;
    bool bold; // while any of its items is unread
    bool operator==(const item_view_look&) const = default;
};

// Starred 22/22; a saved search 23/23, or 24/24 when its query finds nothing as it stands
// (the search's words tell why). Bold while `unread` is positive.
item_view_look view_node_look(item_view_kind kind, bool broken, long unread);

// Folder: 6/7 when open by its record, else 9/11. Feed: 5/8 when paused and idle, 1/0
// when idle; otherwise the image of its state (4, 20, 2, 21, 3) with the idle feed's
// selected image (8 for a paused one, else 0), except a failed feed, which keeps 3. A view
// of items: view_node_look.
tree_images feed_tree_images(const feed_t& record);

platform::node_look feed_node_look(const platform::tree_node& node);

// The node's tool tip: its text, for a feed whose download failed the reason on a second
// line, then how its server answered lately (health_tip); for a broken saved search, why.
std::string feed_node_tip(const platform::tree_node& node);

} // namespace orvik
