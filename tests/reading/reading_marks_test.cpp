#include "content/ansi.h"
#include "feeds/feed_node.h"
#include "reading/reading_marks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;

namespace {

std::unique_ptr<feed_t> record(const char* title, const char* address, const char* count) {
    auto made = std::make_unique<feed_t>();
    made->title = title;
    if (address)
        made->xmlUrl = address;
    if (count)
        made->count = count;
    return made;
}

std::vector<std::uint64_t> keys(std::initializer_list<const char*> identities) {
    std::vector<std::uint64_t> result;
    for (const char* identity : identities)
        result.push_back(identity_key(identity));
    return result;
}

// News (a, b), with World (c) in a folder, and Tech (d) alone at the top.
struct marks_fixture : ::testing::Test {
    platform::tree_view tree;
    read_state store;
    test_support::temp_dir dir;
    feed_paths paths{dir.path().string() + "/", dir.path().string() + "/"};
    platform::tree_node* folder = nullptr;
    platform::tree_node* news = nullptr;
    platform::tree_node* world = nullptr;
    platform::tree_node* tech = nullptr;

    void SetUp() override {
        folder = &tree.add(nullptr, "Folder", record("Folder", nullptr, nullptr));
        news = &tree.add(folder, "News", record("News", "http://n/rss", "2"));
        world = &tree.add(folder, "World", record("World", "http://w/rss", "1"));
        tech = &tree.add(nullptr, "Tech", record("Tech", "http://t/rss", "1"));
        store.note_document(key(*news), keys({"a", "b"}), 100);
        store.note_document(key(*world), keys({"c"}), 100);
        store.note_document(key(*tech), keys({"d"}), 100);
    }
    static std::string key(const platform::tree_node& node) {
        return reading_key(*record_of(node));
    }
};

} // namespace

TEST_F(marks_fixture, captions_show_unread_counts_and_folders_their_sums) {
    show_unread_counts(tree, store);
    EXPECT_EQ(news->text(), "News [2/2]");
    EXPECT_EQ(folder->text(), "Folder [3/3]");
    EXPECT_EQ(unread_total(tree), 4);

    // Reading goes down, a new item goes up, and the folder follows each.
    store.set_read(key(*news), identity_key("a"));
    show_unread_count(*news, store);
    EXPECT_EQ(news->text(), "News [2/1]");
    EXPECT_EQ(folder->text(), "Folder [3/2]");
    store.set_read(key(*news), identity_key("b"));
    show_unread_count(*news, store);
    EXPECT_EQ(news->text(), "News [2]");
    record_of(*world)->count = "2";
    store.note_document(key(*world), keys({"c", "e"}), 101);
    show_unread_count(*world, store);
    EXPECT_EQ(world->text(), "World [2/2]");
    EXPECT_EQ(folder->text(), "Folder [4/2]");
    EXPECT_EQ(unread_total(tree), 3);
}

TEST_F(marks_fixture, marking_a_folder_or_everything_read) {
    show_unread_counts(tree, store);
    EXPECT_EQ(mark_node_read(*folder, store, paths, 100), 3);
    EXPECT_EQ(folder->text(), "Folder [3]");
    EXPECT_EQ(world->text(), "World [1]");
    EXPECT_EQ(tech->text(), "Tech [1/1]");
    EXPECT_EQ(store.mark(key(*news), identity_key("b")), item_mark::read);
    EXPECT_EQ(mark_tree_read(tree, store, paths, 100), 1);
    EXPECT_EQ(tech->text(), "Tech [1]");
    EXPECT_EQ(unread_total(tree), 0);
}

TEST_F(marks_fixture, next_unread_feed_goes_round_the_tree) {
    show_unread_counts(tree, store);
    EXPECT_EQ(next_unread_feed(tree, nullptr), news);
    EXPECT_EQ(next_unread_feed(tree, news), world);
    EXPECT_EQ(next_unread_feed(tree, tech), news);
    mark_node_read(*folder, store, paths, 100);
    EXPECT_EQ(next_unread_feed(tree, tech), tech);
    mark_node_read(*tech, store, paths, 100);
    EXPECT_EQ(next_unread_feed(tree, nullptr), nullptr);
}

TEST_F(marks_fixture, a_feed_stored_before_the_store_knew_it_is_read_from_its_document) {
    platform::tree_node& old = tree.add(nullptr, "Old", record("Old", "http://o/rss", "2"));
    show_unread_counts(tree, store);
    // Unknown to the store: every item of its count is unread.
    EXPECT_EQ(old.text(), "Old [2/2]");
    test_support::write_bytes(paths.document_path(*record_of(old)),
                              "<rss><channel><item><guid>x</guid></item>"
                              "<item><guid>y</guid></item></channel></rss>");
    EXPECT_EQ(mark_node_read(old, store, paths, 100), 2);
    EXPECT_EQ(old.text(), "Old [2]");
    EXPECT_EQ(store.mark(key(old), identity_key("y")), item_mark::read);
    // Its next download compares with that document.
    EXPECT_EQ(store.note_document(key(old), keys({"x", "y", "z"}), 101), 1);
}

TEST_F(marks_fixture, folder_sums_follow_feeds_that_move_come_and_go) {
    show_unread_counts(tree, store);
    unread_counts_watch watch(tree, store);
    EXPECT_FALSE(watch.settle());
    tree.move(*tech, folder, 0);
    platform::tree_node& added = tree.add(folder, "New", record("New", "http://new/rss", "4"));
    EXPECT_TRUE(watch.settle());
    EXPECT_EQ(folder->text(), "Folder [8/8]");
    EXPECT_EQ(added.text(), "New [4/4]") << "unknown to the store: all unread";
    tree.remove(*world);
    EXPECT_TRUE(watch.settle());
    EXPECT_EQ(folder->text(), "Folder [7/7]");
}

namespace {

TEST(TrayHint, NamesTheUnreadTotalOnlyWhenThereIsOne) {
    EXPECT_EQ(orvik::tray_hint(0), "Orvik RSS Aggregator");
    EXPECT_EQ(orvik::tray_hint(7), orvik::ansi("Orvik RSS Aggregator: непрочитанных 7"));
}

} // namespace
