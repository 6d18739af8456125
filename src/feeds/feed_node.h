#pragma once
// The rules every tree node of a feed list follows: its record, its images and its
// caption. Main thread only.

#include "feeds/feed.h"
#include "platform/tree_node.h"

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
} // namespace tree_image

// The node's record, or null when it has none.
feed_t* record_of(const platform::tree_node& node);
// By the node's image: 6, 7, 9 or 11.
bool is_folder_node(const platform::tree_node& node);
// By the node's image: 0, 1, 2, 3 or 21.
bool is_idle_feed_node(const platform::tree_node& node);

// The decoded title and, for a feed with a positive count, " [count]" or, with
// counters, " [count/new]". Sets an unset count to "0" and, for a feed with a count,
// the record's marked flag to `counters` (and an unset countUpdated to "0" with counters).
std::string node_caption(feed_t& record, bool counters);

// Folder: 6/7 when open by its record, else 9/11; feed: 5/8 when paused, else 1/0.
// Nothing for a node without a record.
void apply_image(platform::tree_node& node);

} // namespace orvik
