// A folder shown as its feeds' items together, and only the unread items on list and page,
// against a fake window: the order, the page's anchors, the read marks of each item's own
// feed, the walk to the next unread item, and the filter remembered in the settings.

#include "browse_fixture.h"
#include "content/file_names.h"
#include "net/download_events.h"
#include "reading/read_state.h"
#include "reading/reading_marks.h"

#include <gtest/gtest.h>

using namespace orvik;

using browse_test::reading_fixture;
using browse_test::three_item_feed;

namespace {

constexpr const char* address_one = "http://example.org/one.xml";
constexpr const char* address_two = "http://example.org/two.xml";
constexpr const char* address_three = "http://example.org/three.xml";
constexpr const char* address_outside = "http://example.org/outside.xml";

std::vector<std::string> captions(const platform::list_view& list) {
    std::vector<std::string> result;
    for (size_t i = 0; i < list.size(); ++i)
        result.push_back(list[i].caption());
    return result;
}

std::string dated_feed(const std::string& title,
                       const std::vector<std::pair<std::string, std::string>>& items) {
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<rss version=\"2.0\">"
                       "<channel><title>" +
                       title + "</title><link>http://example.org/</link>\n";
    for (const auto& [name, date] : items)
        text += "<item><title>" + name + "</title><link>http://example.org/" + name +
                "</link><pubDate>" + date + "</pubDate></item>\n";
    return text + "</channel></rss>\n";
}

// Folder "Folder": feed one (Beta 9 Dec, alpha 8 Dec, Gamma 7 Dec), feed two in
// windows-1251 with Cyrillic titles, and a folder inside with feed three; one feed
// outside. Every feed's items are unread and known to the read marks.
struct folder_viewing : reading_fixture {
    platform::tree_node* folder = &add_folder("Folder");
    platform::tree_node* one = &add_feed("One", address_one, folder);
    platform::tree_node* two = &add_feed("Two", address_two, folder);
    platform::tree_node* inner = &add_folder("Inner", folder);
    platform::tree_node* three = &add_feed("Three", address_three, inner);
    platform::tree_node* outside = &add_feed("Outside", address_outside);

    folder_viewing() {
        store_document(address_one, three_item_feed());
        store_document(address_two,
                       dated_feed("Two", {{ansi("Дельта"), "Thu, 10 Dec 2026 10:00:00 GMT"},
                                          {ansi("Эпсилон"), "Tue, 08 Dec 2026 09:00:00 GMT"}}));
        store_document(address_three,
                       dated_feed("Three", {{"Zeta", "Sun, 06 Dec 2026 10:00:00 GMT"}}));
        store_document(address_outside,
                       dated_feed("Outside", {{"Elsewhere", "Fri, 11 Dec 2026 10:00:00 GMT"}}));
        options().windows_news_list_sorted = false;
        record_of(*one)->count = "3";
        record_of(*two)->count = "2";
        record_of(*three)->count = "1";
        for (const char* address : {address_one, address_two, address_three, address_outside}) {
            channel_t channel(document_path(address));
            program.reading.note_document(url_to_file_name(address), identity_keys(channel), 100);
        }
        show_unread_counts(tree, program.reading);
    }
    int unread(const char* address) const {
        return program.reading.count(url_to_file_name(address))->unread;
    }
};

const std::vector<std::string> newest_first = {ansi("Дельта"),  "Beta",  "alpha",
                                               ansi("Эпсилон"), "Gamma", "Zeta"};

TEST(FolderView, AFolderShowsEveryFeedBelowItNewestFirstAsOneListAndOnePage) {
    folder_viewing f;
    f.tree.select(f.one);
    f.tree.select(f.folder);
    EXPECT_EQ(captions(f.list), newest_first);
    EXPECT_EQ(f.window.tabs[0].caption, "Folder");
    EXPECT_EQ(f.window.title, "Orvik RSS Aggregator");
    // The page holds the same items in the same order, each anchored by its row's number.
    const std::string& page = f.main_view.written;
    std::vector<size_t> anchors;
    for (size_t i = 0; i < newest_first.size(); ++i) {
        anchors.push_back(page.find("name=\"#item" + std::to_string(i + 1) + "\""));
        ASSERT_NE(anchors.back(), std::string::npos) << i;
    }
    anchors.push_back(page.size());
    for (size_t i = 0; i < newest_first.size(); ++i) {
        const size_t title = page.find(newest_first[i], anchors[i]);
        EXPECT_LT(title, anchors[i + 1]) << "item " << i + 1 << " is " << newest_first[i];
    }
    EXPECT_EQ(page.find("Elsewhere"), std::string::npos) << "a feed outside the folder";

    f.list.select(&f.list[1]);
    EXPECT_EQ(f.main_view.calls.back(), "set_document_url #item2");
}

TEST(FolderView, ReadMarksInAFolderGoToEachItemsOwnFeed) {
    folder_viewing f;
    f.tree.select(f.folder);
    f.list.select(&f.list[0]); // Дельта, of feed two
    EXPECT_EQ(f.unread(address_two), 1);
    EXPECT_EQ(f.unread(address_one), 3);
    EXPECT_EQ(f.two->text(), "Two [2/1]");
    EXPECT_EQ(f.list[0].image(), news_row_image::read);

    f.list.select(&f.list[2]); // alpha, of feed one
    f.viewer->mark_selected_items(false);
    EXPECT_EQ(f.unread(address_one), 3);
    f.viewer->mark_selected_items(true);
    EXPECT_EQ(f.unread(address_one), 2);
    EXPECT_EQ(f.one->text(), "One [3/2]");

    // The next unread item is the next row of the folder's list, of whichever feed.
    f.list.set_focused(&f.list[0]);
    ASSERT_TRUE(f.viewer->next_unread_item());
    EXPECT_EQ(f.list.selected()->caption(), "Beta");
    EXPECT_EQ(f.unread(address_one), 1);
    ASSERT_TRUE(f.viewer->next_unread_item());
    EXPECT_EQ(f.list.selected()->caption(), ansi("Эпсилон"));
    EXPECT_EQ(f.unread(address_two), 0);

    // Marked from elsewhere, the folder's rows follow at once.
    f.viewer->mark_all_read();
    for (size_t i = 0; i < f.list.size(); ++i)
        EXPECT_EQ(f.list[i].image(), news_row_image::read) << i;
    EXPECT_EQ(f.folder->text(), "Folder [6]");
}

TEST(FolderView, OnlyUnreadKeepsReadItemsOffTheListAndThePageOfFeedsAndFolders) {
    folder_viewing f;
    f.program.reading.set_read(url_to_file_name(address_one), identity_key("http://example.org/a"));
    f.program.reading.set_read(url_to_file_name(address_two),
                               identity_key("http://example.org/" + ansi("Дельта")));
    f.tree.select(f.one);
    f.viewer->set_only_unread(true);
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Beta", "Gamma"}));
    // The page as well, its anchors still those of the document's items.
    const std::string& page = f.main_view.written;
    EXPECT_EQ(page.find(">alpha<"), std::string::npos);
    EXPECT_NE(page.find("name=\"#item1\""), std::string::npos);
    EXPECT_EQ(page.find("name=\"#item2\""), std::string::npos);
    EXPECT_NE(page.find("name=\"#item3\""), std::string::npos);
    f.list.select(&f.list[1]);
    EXPECT_EQ(f.main_view.calls.back(), "set_document_url " + f.page_path(address_one) + "#item3");

    // A download of the feed shown brings a new page: of its unread items too.
    f.viewer->show_updated_page(*f.one, f.page_path(address_one));
    EXPECT_EQ(f.main_view.written.find(">alpha<"), std::string::npos);
    EXPECT_NE(f.main_view.written.find(">Beta<"), std::string::npos);
    EXPECT_EQ(f.main_view.calls.back().rfind("write_html", 0), 0u)
        << "not the stored page of every item";

    f.tree.select(f.folder);
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Beta", ansi("Эпсилон"), "Zeta"}))
        << "Gamma was read by its selection";
    EXPECT_EQ(f.main_view.written.find(ansi("Дельта")), std::string::npos);

    // Everything marked read: the list and the page empty at once.
    f.viewer->mark_all_read();
    EXPECT_TRUE(f.list.empty());
    EXPECT_EQ(f.main_view.written.find("Beta"), std::string::npos);

    f.viewer->set_only_unread(false);
    EXPECT_EQ(captions(f.list), newest_first);
}

TEST(FolderView, AtTheEndOfARefreshTheFolderShownTakesItsFeedsNewItems) {
    folder_viewing f;
    f.tree.select(f.folder);
    ASSERT_EQ(f.list.size(), newest_first.size());
    f.store_document(address_three,
                     dated_feed("Three", {{"Newest", "Sat, 12 Dec 2026 10:00:00 GMT"},
                                          {"Zeta", "Sun, 06 Dec 2026 10:00:00 GMT"}}));
    download_events& downloads = *f.program.downloads->events;
    downloads.run_finished();
    ASSERT_FALSE(f.list.empty());
    EXPECT_EQ(f.list[0].caption(), "Newest");
    EXPECT_NE(f.main_view.written.find("Newest"), std::string::npos);

    // The feed list page put in its place stays.
    f.views.show_feed_list_page();
    const std::string feed_list = f.main_view.written;
    downloads.run_finished();
    EXPECT_EQ(f.main_view.written, feed_list);
    f.tree.select(f.one);
    f.tree.select(f.folder);

    // While a row is picked, the list stays as the user reads it.
    f.list.select(&f.list[1]);
    f.store_document(address_three,
                     dated_feed("Three", {{"Later", "Sun, 13 Dec 2026 10:00:00 GMT"}}));
    downloads.run_finished();
    EXPECT_EQ(f.list[0].caption(), "Newest");
}

TEST(FolderView, OnlyUnreadIsKeptInTheSettingsAndTakenAtTheStart) {
    {
        folder_viewing f;
        f.space.run("ShowOnlyUnreadAction");
        EXPECT_TRUE(f.options().windows_news_list_only_unread);
        EXPECT_TRUE(f.viewer->only_unread());
        f.space.run("ShowOnlyUnreadAction");
        EXPECT_FALSE(f.options().windows_news_list_only_unread);
    }
    reading_fixture started;
    // The settings as a start reads them, before the window connects.
    started.space.disconnect();
    started.options().windows_news_list_only_unread = true;
    started.connect(false);
    EXPECT_TRUE(started.space.viewer().only_unread());
}

} // namespace
