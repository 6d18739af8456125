// The nodes listing other feeds' items over a real store: the starred items' node made by the
// first star and counting, a saved search counting and marked when broken, and their lists
// newest first with each item's feed, also one that left the list.

#include "feeds/feed_node.h"
#include "items/item_store.h"
#include "reading/reading_marks.h"
#include "test_support.h"
#include "view/item_views.h"
#include "view/saved_search_finder.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

item_t dated_item(const std::string& title, int day) {
    item_t item;
    item.id = "urn:" + title;
    item.title = title;
    item.link = "/" + title; // made absolute against its feed's address
    item.date = std::string(day < 10 ? "0" : "") + std::to_string(day) + " Dec 2026 10:00:00 GMT";
    return item;
}

platform::tree_node& add_feed(platform::tree_view& tree, const std::string& name) {
    auto record = std::make_unique<feed_t>();
    record->title = name;
    record->xmlUrl = "http://127.0.0.1:1/" + name + ".xml";
    record->feedId = name;
    return tree.add(nullptr, name, std::move(record));
}

std::vector<std::string> titles(const folder_items& items) {
    std::vector<std::string> all;
    for (const item_t& item : items.channel.items)
        all.push_back(item.title);
    return all;
}

TEST(ItemViews, ListAndCountWhatIsStarredOrFoundNewestFirstWithEachItemsFeed) {
    test_support::temp_dir dir;
    items::item_store store(dir.file("items.db"));
    platform::tree_view tree;
    platform::tree_node& one = add_feed(tree, "one");
    platform::tree_node& two = add_feed(tree, "two");
    ASSERT_TRUE(
        store.store_documents({{"one", {dated_item("rain one", 3), dated_item("sun one", 9)}},
                               {"two", {dated_item("rain two", 5)}},
                               {"gone", {dated_item("rain gone", 7)}}},
                              1000));
    const item_finder finder = saved_search_finder(store);

    EXPECT_FALSE(update_item_views(tree, store, finder));
    EXPECT_EQ(starred_node(tree), nullptr) << "nothing starred";
    platform::tree_node& rain =
        add_search_node(tree, nullptr, tree.top_count(), "Rain", "rain", finder);
    platform::tree_node& broken =
        add_search_node(tree, nullptr, tree.top_count(), "None", "-rain", finder);
    EXPECT_EQ(rain.text(), "Rain [3/3]");
    EXPECT_EQ(broken.text(), "None");
    EXPECT_TRUE(record_of(broken)->search_broken);
    EXPECT_FALSE(record_of(broken)->status.empty()) << "the tip's reason";

    store.set_starred_items("one", {identity_key("urn:rain one"), identity_key("urn:sun one")});
    store.set_starred_items("gone", {identity_key("urn:rain gone")});
    store.set_read("one", identity_key("urn:sun one"));
    EXPECT_TRUE(update_item_views(tree, store, finder)) << "made now";
    platform::tree_node* starred = starred_node(tree);
    ASSERT_EQ(starred, tree.top(0));
    EXPECT_EQ(starred->image(), 22);
    EXPECT_EQ(record_of(*starred)->unread, 2);
    EXPECT_FALSE(update_item_views(tree, store, finder)) << "made once";

    // Newest first by date; a feed the list has not keeps its name and no node.
    const folder_items listed = collect_view_items(tree, *record_of(*starred), store, finder);
    EXPECT_EQ(titles(listed), (std::vector<std::string>{"sun one", "rain gone", "rain one"}));
    EXPECT_EQ(listed.feed_nodes,
              (std::vector<platform::node_handle>{one.handle(), 0, one.handle()}));
    EXPECT_EQ(listed.reading_keys, (std::vector<std::string>{"one", "gone", "one"}));
    EXPECT_EQ(listed.channel.items[0].link, "http://127.0.0.1:1/sun one");
    const folder_items found = collect_view_items(tree, *record_of(rain), store, finder);
    EXPECT_EQ(titles(found), (std::vector<std::string>{"rain gone", "rain two", "rain one"}));
    EXPECT_EQ(found.feed_nodes[1], two.handle());
    EXPECT_TRUE(collect_view_items(tree, *record_of(broken), store, finder).channel.empty());

    // Reading follows in the counts of both.
    store.set_read("two", identity_key("urn:rain two"));
    store.set_read("one", identity_key("urn:rain one"));
    update_item_views(tree, store, finder);
    EXPECT_EQ(rain.text(), "Rain [3/1]");
    EXPECT_EQ(record_of(*starred)->unread, 1);
}

} // namespace
