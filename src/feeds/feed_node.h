#pragma once
// The rules every tree node of a feed list follows: its record, its images and its
// caption. Main thread only.

#include "feeds/feed.h"
#include "platform/tree_node.h"

#include <string>

namespace orvik {

// The node's record, or null when it has none.
feed_t* record_of(const platform::tree_node& node);
// A node whose record has no address.
bool is_folder_node(const platform::tree_node& node);
// A feed that is neither queued, downloading nor paused (a paused feed that was
// downloaded on request counts once it is done).
bool is_idle_feed_node(const platform::tree_node& node);
// Paused and not busy in this run: what the tree shows greyed.
bool shows_paused(const feed_t& record);

// The decoded title and, for a feed with a positive count, " [count]" or, with
// counters, " [count/new]". Sets an unset count to "0" and, for a feed with a count,
// the record's marked flag to `counters` (and an unset countUpdated to "0" with counters).
// A feed whose unread count is known shows " [count/unread]" instead, or " [count]" when
// all is read, whatever `counters`; a folder with counted feeds below it the same of its
// sums.
std::string node_caption(feed_t& record, bool counters);
// The sums of the folders above `node` taken again from their children, and their captions
// set when they changed; after a feed's count or unread count changed.
void refresh_folder_counts(platform::tree_node& node);
// The same for every folder of the tree, and every caption that changed (the feeds' too).
void refresh_all_counts(platform::tree_view& tree);
// The unread items of every feed of the tree whose unread count is known.
long unread_total(const platform::tree_view& tree);

// Draws the node's images from its record (feed_tree_images); nothing for a node without
// a record.
void apply_image(platform::tree_node& node);
// Opens or closes the node as the user did in the tree: a record keeps the state in
// `expanded` and its images follow it. The list is not marked modified.
void set_node_open(platform::tree_node& node, bool expanded);
// Sets the record's state in this run and redraws the node. Failed stores the record's
// status as its lastFailure; new items or nothing new clear it.
void set_feed_state(platform::tree_node& node, feed_state state);
// The record's state in this run; idle for a node without a record.
feed_state feed_state_of(const platform::tree_node& node);

} // namespace orvik
