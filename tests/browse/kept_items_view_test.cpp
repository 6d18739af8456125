// A feed that carries only its latest items, shown in the reading window after some left it:
// the kept ones follow its own in the news list and on the page, unread and counted.

#include "browse_fixture.h"
#include "items/kept_document.h"
#include "reading/reading_marks.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

constexpr const char* address = "http://127.0.0.1:9/latest.xml";

// The latest 10 of `newest` items, newest first.
std::string latest_ten(int newest) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                       "<title>Latest</title>";
    for (int n = newest; n > newest - 10 && n > 0; --n)
        text += "<item><title>Item " + std::to_string(n) +
                "</title><guid>urn:" + std::to_string(n) + "</guid><description>Ünïcode " +
                std::to_string(n) + "</description></item>";
    return text + "</channel></rss>";
}

struct kept_items_view : browse_test::reading_fixture {
    platform::tree_node* feed = &add_feed("Latest", address);
    std::string id;

    kept_items_view() {
        settle_file_name(*feed);
        id = reading_key(*record_of(*feed));
        download(10);
        download(15);
    }
    // What a refresh does with the document: stored, its items kept, the marks told.
    void download(int newest) {
        store_document(address, latest_ten(newest));
        const channel_t parsed(document_path(address));
        ASSERT_TRUE(
            program.kept_items->store_documents({items::kept_document(id, parsed)}, newest));
        program.reading.note_document(id, identity_keys(parsed), 100);
        std::filesystem::remove(page_path(address));
    }
    // Its rows come in slices once the store's items are read.
    void show(platform::tree_node* node) {
        tree.select(node);
        ASSERT_TRUE(
            dispatcher.run_until([&] { return !viewer->filling(); }, std::chrono::seconds(20)));
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> result;
        for (size_t i = 0; i < list.size(); ++i)
            result.push_back(list[i].caption());
        return result;
    }
};

TEST(KeptItemsView, TheItemsThatLeftFollowTheFeedsOwnUnreadOnTheListAndThePage) {
    kept_items_view f;
    ASSERT_EQ(f.program.reading.count(f.id)->unread, 15);
    f.show(f.feed);
    const std::vector<std::string> expected = {
        "Item 15", "Item 14", "Item 13", "Item 12", "Item 11", "Item 10", "Item 9", "Item 8",
        "Item 7",  "Item 6",  "Item 5",  "Item 4",  "Item 3",  "Item 2",  "Item 1"};
    EXPECT_EQ(f.captions(), expected);
    for (size_t i = 10; i < f.list.size(); ++i)
        EXPECT_NE(f.list[i].image(), news_row_image::read) << i;
    // The page holds them too, in the rows' order, the kept ones' text as the feed had it.
    const std::string page = test_support::read_bytes(f.page_path(address));
    const size_t own = page.find("Item 6<");
    const size_t kept = page.find("Item 5<");
    ASSERT_NE(own, std::string::npos);
    ASSERT_NE(kept, std::string::npos);
    EXPECT_LT(own, kept);
    EXPECT_LT(kept, page.find("Item 1<"));
    EXPECT_NE(page.find(ansi("&#220;n&#239;code 1")), std::string::npos);

    // Reading a kept item marks it in the store and counts it.
    f.list.select(&f.list[13]);
    EXPECT_EQ(f.program.reading.count(f.id)->unread, 14);
    EXPECT_TRUE(f.program.kept_items->item(f.id, identity_key("urn:2"))->read);
}

TEST(KeptItemsView, SelectedRowsAreStarredAtOnceKeepTheirStarsAndLoseThemTogether) {
    kept_items_view f;
    platform::tree_node* other = &f.add_feed("Other", "http://127.0.0.1:9/other.xml");
    f.show(f.feed);
    ASSERT_EQ(f.list.size(), 15u);
    // One of the feed's own, read, and one that left it, unread.
    f.list.select(&f.list[1]);
    f.list[13].set_selected(true);
    f.viewer->toggle_selected_stars();
    EXPECT_TRUE(f.program.kept_items->starred(f.id, identity_key("urn:14")));
    EXPECT_TRUE(f.program.kept_items->starred(f.id, identity_key("urn:2")));
    EXPECT_EQ(f.program.kept_items->starred_count().total, 2);
    const auto images = [&] {
        std::vector<int> result;
        for (const size_t row : {size_t{1}, size_t{13}, size_t{0}})
            result.push_back(f.list[row].image());
        return result;
    };
    const std::vector<int> starred = {news_row_image::read_starred, news_row_image::unread_starred,
                                      news_row_image::new_item};
    EXPECT_EQ(images(), starred);

    // Shown again, the rows have their stars from the store; reading keeps a star.
    f.show(other);
    f.show(f.feed);
    ASSERT_EQ(f.list.size(), 15u);
    EXPECT_EQ(images(), starred);
    f.list.select(&f.list[13]);
    EXPECT_EQ(f.list[13].image(), news_row_image::read_starred);

    // A selection with one row not starred: it gets one too; then all of them lose theirs.
    f.list[0].set_selected(true);
    f.list[1].set_selected(true);
    f.viewer->toggle_selected_stars();
    EXPECT_EQ(f.program.kept_items->starred_count().total, 3);
    f.viewer->toggle_selected_stars();
    EXPECT_EQ(f.program.kept_items->starred_count().total, 0);
    EXPECT_EQ(f.list[13].image(), news_row_image::read);
}

} // namespace
