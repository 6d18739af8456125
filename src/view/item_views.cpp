#include "view/item_views.h"

#include "content/date_parser.h"
#include "content/entities.h"
#include "content/texts.h"
#include "feeds/feed_node.h"
#include "reading/reading_marks.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <unordered_map>

namespace orvik {

namespace {

void show_counts(platform::tree_node& node, feed_t& record, items::item_counts counts) {
    record.folder_count = counts.total;
    record.unread = counts.unread;
    apply_image(node);
    std::string caption = node_caption(record, false);
    if (caption != node.text())
        node.set_text(std::move(caption));
}

// The tree's feeds by the store's name for them.
std::unordered_map<std::string, const platform::tree_node*>
feeds_by_key(const platform::tree_view& tree) {
    std::unordered_map<std::string, const platform::tree_node*> feeds;
    tree.for_each([&](platform::tree_node& node) {
        if (const feed_t* record = record_of(node); record && !is_folder(*record))
            feeds.emplace(reading_key(*record), &node);
    });
    return feeds;
}

// By the items' dates, as a folder lists them; those of one date in the order found.
folder_items newest_first(folder_items found) {
    const auto dates = placed_item_dates(found.channel.items);
    std::vector<std::size_t> order(dates.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return dates[a].value_or(0) > dates[b].value_or(0);
    });
    folder_items sorted;
    sorted.channel.title = std::move(found.channel.title);
    sorted.channel.encoding = std::move(found.channel.encoding);
    for (const std::size_t i : order) {
        sorted.channel.items.push_back(std::move(found.channel.items[i]));
        sorted.feed_nodes.push_back(found.feed_nodes[i]);
        sorted.reading_keys.push_back(std::move(found.reading_keys[i]));
    }
    return sorted;
}

} // namespace

platform::tree_node* starred_node(const platform::tree_view& tree) {
    if (tree.top_count() == 0)
        return nullptr;
    platform::tree_node* top = tree.top(0);
    const feed_t* record = record_of(*top);
    return record && record->starred_view ? top : nullptr;
}

platform::tree_node* update_starred_node(platform::tree_view& tree, const items::item_store& store,
                                         bool* made) {
    const items::item_counts counts = store.starred_count();
    platform::tree_node* node = starred_node(tree);
    if (!node) {
        if (counts.total == 0)
            return nullptr;
        auto record = std::make_unique<feed_t>();
        record->starred_view = true;
        node = &tree.insert(nullptr, 0, std::string(), std::move(record));
        if (made)
            *made = true;
    }
    feed_t& record = *record_of(*node);
    // Again at each count: the interface's language may have changed.
    record.title = escape_xml(tr_text("tree", "Помеченные"));
    show_counts(*node, record, counts);
    return node;
}

bool update_search_node(platform::tree_node& node, const item_finder& finder) {
    feed_t* record = record_of(node);
    if (!record || !is_saved_search(*record))
        return true;
    found_count found;
    if (finder.count)
        found = finder.count(decode_entities(record->orvikSearch.value()));
    if (found.unknown)
        return false;
    record->search_broken = found.broken;
    // The tool tip tells why.
    record->status = found.broken ? found.problem : std::string();
    show_counts(node, *record, found.counts);
    return true;
}

bool update_item_views(platform::tree_view& tree, const items::item_store& store,
                       const item_finder& finder) {
    bool made = false;
    update_starred_node(tree, store, &made);
    update_search_nodes(tree, finder);
    return made;
}

bool update_search_nodes(platform::tree_view& tree, const item_finder& finder) {
    std::vector<platform::tree_node*> searches;
    tree.for_each([&](platform::tree_node& node) {
        if (const feed_t* record = record_of(node); record && is_saved_search(*record))
            searches.push_back(&node);
    });
    bool counted = true;
    for (platform::tree_node* node : searches)
        counted = update_search_node(*node, finder) && counted;
    // A search inside a folder is not among its sums, so the folders need nothing.
    return counted;
}

platform::tree_node& add_search_node(platform::tree_view& tree, platform::tree_node* parent,
                                     std::size_t index, const std::string& name,
                                     const std::string& query, const item_finder& finder) {
    auto record = std::make_unique<feed_t>();
    record->title = escape_xml(name);
    record->orvikSearch = escape_xml(query);
    platform::tree_node& node = tree.insert(parent, index, std::string(), std::move(record));
    update_search_node(node, finder);
    return node;
}

folder_items collect_view_items(const platform::tree_view& tree, const feed_t& view,
                                const items::item_store& store, const item_finder& finder) {
    std::vector<items::starred_item> found;
    if (view.starred_view)
        found = store.starred_items();
    else if (is_saved_search(view) && finder.find)
        found = finder.find(decode_entities(view.orvikSearch.value())).items;
    if (found.size() > channel_t::max_items)
        found.resize(channel_t::max_items);

    folder_items result;
    result.channel.title = view.title.value();
    result.channel.encoding = "windows-1251";
    const auto feeds = feeds_by_key(tree);
    for (items::starred_item& each : found) {
        const auto feed = feeds.find(each.feed);
        const feed_t* record = feed == feeds.end() ? nullptr : record_of(*feed->second);
        // The store keeps links as written: made absolute against their own feed's address.
        channel_t one;
        one.items.push_back(std::move(each.item.fields));
        if (record && record->xmlUrl.is_set())
            one.resolve_links(record->xmlUrl.value());
        result.channel.items.push_back(std::move(one.items.front()));
        result.feed_nodes.push_back(record ? feed->second->handle() : 0);
        result.reading_keys.push_back(each.feed);
    }
    return newest_first(std::move(result));
}

} // namespace orvik
