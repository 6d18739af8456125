#pragma once
// The tree's nodes that list items of other feeds: the starred items' node at the top of
// the tree, made once the store holds a starred item, and the saved searches of the list.
// Each counts its items and lists them as a folder does (folder_items). Main thread only.

#include "feeds/feed.h"
#include "items/item_store.h"
#include "platform/tree_view.h"
#include "view/folder_items.h"

#include <functional>
#include <string>
#include <vector>

namespace orvik {

// What a saved search finds now: its items, newest first, and whether the query finds
// nothing as it stands (then there are none).
struct found_items {
    std::vector<items::starred_item> items;
    bool broken = false;
};
struct found_count {
    items::item_counts counts;
    bool broken = false;
    std::string problem; // why it is broken, in the user's words
    // The index cannot be asked now (rebuilt, or far behind the items): the count shown stays.
    bool unknown = false;
};
// The lookups a saved search runs on the store; the query as typed (windows-1251).
struct item_finder {
    std::function<found_items(const std::string& query)> find;
    std::function<found_count(const std::string& query)> count;
};

// The starred items' node, null when the tree has none.
platform::tree_node* starred_node(const platform::tree_view& tree);
// Makes the starred items' node at the top of the tree when the store holds a starred item
// and the tree has none yet (`made` says so), and sets its count from the store. The node,
// or null.
platform::tree_node* update_starred_node(platform::tree_view& tree, const items::item_store& store,
                                         bool* made = nullptr);
// Sets a saved search's count, mark and caption from what `finder` says now; false when it
// could not be counted now and was left as it was.
bool update_search_node(platform::tree_node& node, const item_finder& finder);
// Every saved search's count taken again; false when one of them could not be counted now.
bool update_search_nodes(platform::tree_view& tree, const item_finder& finder);
// The starred node's and every saved search's counts taken again. True when the starred
// node was made now: every other node's place in the tree moved down by one.
bool update_item_views(platform::tree_view& tree, const items::item_store& store,
                       const item_finder& finder);
// A saved search node named `name` for `query` (windows-1251 as typed), its count taken.
platform::tree_node& add_search_node(platform::tree_view& tree, platform::tree_node* parent,
                                     std::size_t index, const std::string& name,
                                     const std::string& query, const item_finder& finder);

// The items a view lists, at most channel_t::max_items, newest first by their dates as a
// folder's (those the store found first when the view has more). An item whose feed
// left the list keeps that feed's identity as its reading key and node 0.
folder_items collect_view_items(const platform::tree_view& tree, const feed_t& view,
                                const items::item_store& store, const item_finder& finder);

} // namespace orvik
