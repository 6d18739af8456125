#include "items/kept_document.h"

#include "content/ansi.h"
#include "feeds/feed_node.h"
#include "reading/reading_marks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace orvik;

std::string document(std::initializer_list<int> numbers) {
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><rss version=\"2.0\">"
                       "<channel><title>T</title>";
    for (const int n : numbers)
        text += "<item><title>Item " + std::to_string(n) + "</title><guid>g" + std::to_string(n) +
                "</guid></item>";
    return text + "</channel></rss>";
}

platform::tree_node& add_feed(platform::tree_view& tree, const std::string& address) {
    auto record = std::make_unique<feed_t>();
    record->title = address;
    record->xmlUrl = address;
    return tree.add(nullptr, address, std::move(record));
}

TEST(KeptDocument, TextsAreKeptInTheProgramsEncodingAndIdentitiesAsWritten) {
    channel_t parsed;
    parsed.parse_text("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel><item>"
                      "<title>Лента ✓</title><guid>urn:Лента</guid><author>Автор</author>"
                      "<description>Текст</description></item></channel></rss>");
    const items::feed_document kept = items::kept_document("f", parsed);
    ASSERT_EQ(kept.items.size(), 1u);
    EXPECT_EQ(kept.items[0].title, ansi("Лента &#10003;"));
    EXPECT_EQ(kept.items[0].author, ansi("Автор"));
    EXPECT_EQ(kept.items[0].description, ansi("Текст"));
    EXPECT_EQ(kept.items[0].id, parsed.items[0].id);
}

TEST(KeptDocument, StoredDocumentsAreTakenInWithEveryReadMarkOnce) {
    test_support::temp_dir dir;
    std::filesystem::create_directory(dir.path() / "rss");
    const feed_paths paths(dir.file("rss") + "/", dir.file("html") + "/");
    platform::tree_view tree;
    const feed_t& known = *record_of(add_feed(tree, "http://127.0.0.1/known"));
    const feed_t& unread = *record_of(add_feed(tree, "http://127.0.0.1/unread"));
    add_feed(tree, "http://127.0.0.1/never-stored");
    test_support::write_bytes(paths.document_path(known), document({3, 2}));
    test_support::write_bytes(paths.document_path(unread), document({1}));

    read_state marks;
    const std::string feed = reading_key(known);
    // Item 1 left the document read; item 2 read; item 3 brought by the last download.
    marks.note_document(feed, {identity_key("g1")}, 100);
    marks.set_read(feed, identity_key("g1"));
    marks.note_document(feed, {identity_key("g3"), identity_key("g2")}, 101);
    marks.set_read(feed, identity_key("g2"));

    items::item_store store("");
    std::vector<std::pair<int, int>> progress;
    EXPECT_EQ(items::take_in_stored_documents(
                  store, tree, paths, marks, 5000,
                  [&](int done, int total) { progress.emplace_back(done, total); }),
              2);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_TRUE(store.item(feed, identity_key("g2"))->read);
    EXPECT_FALSE(store.item(feed, identity_key("g3"))->read);
    EXPECT_TRUE(store.item(feed, identity_key("g3"))->fresh);
    EXPECT_EQ(store.count(reading_key(unread))->unread, 1);
    EXPECT_FALSE(store.item(reading_key(unread), identity_key("g1"))->fresh);
    // Item 1 comes back read, and not new.
    const auto outcome =
        store.store_documents({{feed, {item_t{"", "Item 1", "", "", "", "", "g1"}}}}, 6000);
    ASSERT_TRUE(outcome);
    EXPECT_EQ((*outcome)[0].new_items, 0);
    EXPECT_TRUE(store.item(feed, identity_key("g1"))->read);
    // A second start finds nothing more to take in.
    EXPECT_EQ(items::take_in_stored_documents(store, tree, paths, marks, 7000), 0);
}

} // namespace
