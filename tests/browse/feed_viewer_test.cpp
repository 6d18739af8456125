// Selecting tree nodes and news items against a fake window: what the main view, the news
// list, the captions and the markers show afterwards.

#include "browse_fixture.h"
#include "content/file_names.h"
#include "feed_states.h"
#include "feeds/feed_tree_look.h"
#include "platform/manual_dispatcher.h"
#include "reading/read_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace orvik;

using browse_test::reading_fixture;
using browse_test::three_item_feed;

namespace {

// The fixture keys stored documents and pages by address, so the nodes, the files on disk and the
// expected texts all have to use these same two strings.
constexpr const char* address_one = "http://example.org/one.xml";
constexpr const char* address_two = "http://example.org/two.xml";

// Reads the captions in row order, so one comparison checks both which rows are present and how
// they are sorted.
std::vector<std::string> captions(const platform::list_view& list) {
    std::vector<std::string> result;
    for (size_t i = 0; i < list.size(); ++i)
        result.push_back(list[i].caption());
    return result;
}

// Counts full page loads only. The search is a prefix test at position 0 that adds 0 or 1 per
// call, so a "set_document_url ..." call, which jumps to an anchor in the loaded page, does not
// count.
int navigations(const test_support::fake_web_view& view) {
    int count = 0;
    for (const auto& call : view.calls)
        count += call.rfind("navigate ", 0) == 0;
    return count;
}

// Backdates a file that already exists; last_write_time throws for a missing one. The time comes
// from the file clock because file times are measured on it, and a positive age lies in the past.
// Writing to the file afterwards would undo the age.
void set_file_age(const std::string& path, std::chrono::seconds age) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

// One folder with two feeds, both with a stored document and neither with a page yet. The members
// are initialised in the order they are declared, after the base, so the folder exists before the
// feeds that are put into it.
struct feed_viewing : reading_fixture {
    platform::tree_node* folder = &add_folder("Folder");
    platform::tree_node* one = &add_feed("Feed &amp; one", address_one, folder);
    platform::tree_node* two = &add_feed("Feed two", address_two, folder);

    // With deferring false a selection is shown at once, inside tree.select. With true the reports
    // pile up in the fixture's deferred list until a test runs them.
    explicit feed_viewing(bool deferring = false) : reading_fixture(deferring) {
        store_document(address_one, three_item_feed());
        store_document(address_two, three_item_feed("Feed two"));
    }
};

TEST(FeedViewer, SelectingAFeedShowsItsPageAndFillsTheList) {
    feed_viewing f;
    f.tree.select(f.one);
    EXPECT_EQ(f.main_view.current, f.page_path(address_one));
    EXPECT_TRUE(std::filesystem::exists(f.page_path(address_one)));
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Beta", "alpha", "Gamma"}));
    // Row data is the item's number in the document counted from one, the same number the page
    // uses in its anchors: row 0 carries 1 and belongs to #item1.
    EXPECT_EQ(f.list[0].data(), 1);
    // The node was added as "Feed &amp; one"; the window title and the tab caption must both show
    // the entity decoded.
    EXPECT_EQ(f.window.title, "Feed & one - Orvik RSS Aggregator");
    EXPECT_EQ(f.window.tabs[0].caption, "Feed & one");
    // The markers name the feed whose page and rows are on display: 1 for feed one, 2 for feed
    // two, and 0 after a folder.
    EXPECT_EQ(f.viewer->view_marker(), 1);
    EXPECT_EQ(f.viewer->list_marker(), 1);
    {
        // The pool is reached through a locking proxy. The inner block ends the proxy's life
        // before the viewer is called again below, so the test does not hold the pool while
        // show_node runs.
        orvik::proxy_lock_ptr<orvik::thread_pool> pool(f.pool.pool_ref());
        EXPECT_EQ(pool->displayed_node, f.one);
    }

    // Selecting it again neither navigates nor refills.
    const int before = navigations(f.main_view);
    f.viewer->show_node(f.one, true);
    EXPECT_EQ(navigations(f.main_view), before);
}

TEST(FeedViewer, AnUpdatedFeedOnDisplayShowsTheTitleItsDownloadGaveIt) {
    feed_viewing f;
    f.tree.select(f.one);
    // Only the record gets the new title, after the page is already on display. The caption
    // therefore has to be read from the record when show_updated_page runs, not kept from the
    // selection.
    record_of(*f.one)->title = std::string("Named &amp; known");
    f.viewer->show_updated_page(*f.one, f.page_path(address_one));
    EXPECT_EQ(f.window.tabs[0].caption, "Named & known");
    EXPECT_EQ(f.window.title, "Named & known - Orvik RSS Aggregator");
}

// With shift held the pool's displayed node moves on to feed two while the page, the title and the
// rows stay with feed one, so the two may differ.
TEST(FeedViewer, ShiftHeldChangesOnlyTheNodeOnDisplay) {
    feed_viewing f;
    f.tree.select(f.one);
    f.window.shift = true;
    f.tree.select(f.two);
    EXPECT_EQ(f.main_view.current, f.page_path(address_one));
    EXPECT_EQ(f.window.title, "Feed & one - Orvik RSS Aggregator");
    EXPECT_EQ(f.list.size(), 3u);
    orvik::proxy_lock_ptr<orvik::thread_pool> pool(f.pool.pool_ref());
    EXPECT_EQ(pool->displayed_node, f.two);
}

TEST(FeedViewer, AFeedBeingUpdatedShowsTheUpdatingHeadingAndKeepsTheActiveTab) {
    feed_viewing f;
    f.tree.select(f.one);
    // The last argument brings the new tab to the front. Tab 0 remains the feed tab, and showing a
    // feed there must not pull the user away from tab 1.
    f.tabs->OpenUrlInTab("http://example.org/", "web", true);
    ASSERT_EQ(f.window.active, 1u);
    // The state has to be set before the selection, because the viewer chooses between the stored
    // page and the updating heading when the node is selected. Feed two does have a stored
    // document here, and the heading still wins.
    test_support::show_state(*f.two, orvik::tree_image::downloading);
    f.tree.select(f.two);
    EXPECT_TRUE(f.list.empty());
    EXPECT_NE(f.main_view.written.find(ansi("Канал \"Feed two\" находится в процессе обновления")),
              std::string::npos);
    EXPECT_EQ(f.window.active, 1u);
    // The marker still says feed one although its page has been replaced by the updating heading,
    // so the marker alone cannot tell that feed one is on display.
    EXPECT_EQ(f.viewer->view_marker(), 1) << "markers stay";
    EXPECT_EQ(f.window.title, "Feed two - Orvik RSS Aggregator") << "not the previous feed's";
    EXPECT_EQ(f.window.tab_caption(0), "Feed two");
}

TEST(FeedViewer, TheUpdatingPageGivesWayToWhatThereIsOnceTheDownloadEnded) {
    feed_viewing f;
    // This node gets no stored document, so once its download has failed there is nothing to go
    // back to but the reason.
    auto& never = f.add_feed("Never stored", "http://example.org/never.xml", f.folder);
    const std::string updating = ansi("находится в процессе обновления");
    struct ending_case {
        const char* name;
        platform::tree_node* node;
        std::string status;
        orvik::feed_state state;
        // A value starting with "<p" is looked for in the written text; any other value is a page
        // path compared with the current address. The loop below tells them apart by that prefix.
        std::string shown; // the page navigated to, or a text of the page written
    };
    const ending_case cases[] = {
        {"failed, with a page from before", f.two,
         ansi("Не удалось записать документ: нет места на диске."), orvik::feed_state::failed,
         f.page_path(address_two)},
        {"unchanged", f.two, ansi("Канал не обновлялся."), orvik::feed_state::nothing_new,
         f.page_path(address_two)},
        {"failed, never stored", &never, ansi("Не удалось записать документ: нет прав на запись."),
         orvik::feed_state::failed,
         "<p align=\"center\">" + ansi("Не удалось записать документ: нет прав на запись.") +
             "</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases in a row use feed two, so feed one is selected in between. That makes the
        // later selection a real change, and it puts another feed's page on display before the
        // updating heading replaces it.
        f.tree.select(f.one);
        test_support::show_state(*c.node, orvik::tree_image::downloading);
        f.tree.select(c.node);
        ASSERT_NE(f.main_view.written.find(updating), std::string::npos);
        // The download ended without a new page.
        record_of(*c.node)->status = c.status;
        // The status text and the state must both be in place before show_stored_page, which
        // builds its page and the status panel from them. The state replaces the downloading
        // image, without which the heading would still apply.
        set_feed_state(*c.node, c.state);
        f.viewer->show_stored_page(*c.node);
        if (c.shown.rfind("<p", 0) == 0) {
            EXPECT_NE(f.main_view.written.find(c.shown), std::string::npos) << f.main_view.written;
            EXPECT_EQ(f.main_view.written.find(updating), std::string::npos);
        } else {
            EXPECT_EQ(f.main_view.current, c.shown);
            EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Beta", "alpha", "Gamma"}));
        }
        // The status panel gets the text of the record in all three cases, also where a stored
        // page is shown and the page itself says nothing about the failure.
        EXPECT_EQ(f.window.panels[2], c.status);
    }

    // The feed's own page on display before its download began stays as it is.
    f.tree.select(f.two);
    // Feed two's stored page is loaded by the selection just before, so the count is taken after
    // it. show_stored_page must then recognise that its page is already there and not load it a
    // second time.
    const int before = navigations(f.main_view);
    f.viewer->show_stored_page(*f.two);
    EXPECT_EQ(navigations(f.main_view), before);
}

TEST(FeedViewer, TheFeedShownBeforeAnUpdatingPageIsShownAgainWhenSelected) {
    feed_viewing f;
    f.tree.select(f.one);
    test_support::show_state(*f.two, orvik::tree_image::downloading);
    f.tree.select(f.two);
    ASSERT_TRUE(f.list.empty());
    // Selecting feed one again must reload it and refill the list, although the view marker kept
    // its number while the updating heading was up. A check of the marker alone would leave the
    // heading and an empty list on display.
    f.tree.select(f.one);
    EXPECT_EQ(f.main_view.current, f.page_path(address_one));
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Beta", "alpha", "Gamma"}));
}

TEST(FeedViewer, AFolderWithoutStoredItemsShowsItsTitleAndResetsTheWindowTitle) {
    feed_viewing f;
    record_of(*f.one)->description = std::string("About one");
    record_of(*f.one)->status = "Updated.";
    f.tree.select(f.one);
    ASSERT_EQ(f.window.panels[1], "About one");
    platform::tree_node& empty = f.add_folder("Empty");
    f.add_feed("Never loaded", "http://example.org/never.xml", &empty);
    f.tree.select(&empty);
    EXPECT_EQ(f.window.panels[1], "") << "not the description of the feed shown before";
    EXPECT_EQ(f.window.panels[2], "");
    EXPECT_TRUE(f.list.empty());
    EXPECT_EQ(f.window.title, "Orvik RSS Aggregator");
    EXPECT_EQ(f.window.tabs[0].caption, "Empty") << "not the feed shown before";
    EXPECT_NE(f.main_view.written.find("<h3 align=\"center\">Empty</h3>"), std::string::npos);
    EXPECT_EQ(f.viewer->view_marker(), static_cast<int>(empty.absolute_index()));
}

TEST(FeedViewer, AFeedNeverDownloadedSaysSo) {
    reading_fixture f;
    // The style has to be set before the node is selected, because it is copied into the style
    // element of the page as that is written.
    f.page_style = "body { color: red }\n";
    auto& node = f.add_feed("Nothing yet", "http://example.org/none.xml");
    f.tree.select(&node);
    EXPECT_NE(f.main_view.written.find("<h4 align=\"center\">" + ansi("канал не загружен")),
              std::string::npos);
    EXPECT_NE(f.main_view.written.find("<style>body { color: red }"), std::string::npos);
    // Without a stored document there is no page file to load, so the message is written straight
    // into the view and no navigation takes place.
    EXPECT_EQ(navigations(f.main_view), 0);
}

TEST(FeedViewer, AFeedThatFailedSaysWhyOnItsPage) {
    reading_fixture f;
    auto& failed = f.add_feed("Gone", "http://example.org/gone.xml");
    record_of(failed)->status = "Could not resolve host: <gone> & Caf&#233;";
    set_feed_state(failed, feed_state::failed);
    f.tree.select(&failed);
    EXPECT_NE(f.main_view.written.find("<h4 align=\"center\">" + ansi("канал не загружен")),
              std::string::npos);
    EXPECT_NE(f.main_view.written.find(
                  "<p align=\"center\">Could not resolve host: &lt;gone&gt; &amp; Caf&#233;</p>"),
              std::string::npos)
        << f.main_view.written;
    EXPECT_EQ(f.window.panels[2], record_of(failed)->status);

    // A time-out set since: the page says the one a download gets now.
    auto& slow = f.add_feed("Slow", "http://example.org/slow.xml");
    record_of(slow)->status = ansi("Сервер не ответил за 60 с.");
    set_feed_state(slow, feed_state::failed);
    f.options().download_time = 10000;
    f.tree.select(&slow);
    EXPECT_NE(f.main_view.written.find("<p align=\"center\">" +
                                       ansi("Время ожидания ответа сервера сейчас: 10 с.") +
                                       "</p>"),
              std::string::npos)
        << f.main_view.written;

    // Never downloaded: no reason to give.
    auto& fresh = f.add_feed("Nothing yet", "http://example.org/none.xml");
    record_of(fresh)->status = ansi("Загрузка...");
    f.tree.select(&fresh);
    EXPECT_EQ(f.main_view.written.find("<p align="), std::string::npos);
}

TEST(FeedViewer, PagesAreMadeOnlyWhenMissingOrOlderThanTheirDocument) {
    struct page_case {
        const char* name;
        bool page_exists;
        // Both ages count back from now, so the larger one is the older file: a page of 100
        // seconds beside a document of 10 is out of date and is made again. The gap of 90 seconds
        // keeps coarse file times from deciding the result.
        std::chrono::seconds page_age, document_age;
        bool regenerated;
    };
    const page_case cases[] = {
        {"document but no page", false, {}, std::chrono::seconds(10), true},
        {"page older than the document", true, std::chrono::seconds(100), std::chrono::seconds(10),
         true},
        {"page newer than the document", true, std::chrono::seconds(10), std::chrono::seconds(100),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fixture, since a page made in one case would still exist in the
        // next.
        feed_viewing f;
        const std::string page = f.page_path(address_one);
        if (c.page_exists) {
            // The placeholder text serves as a trace: it is still there afterwards only if the
            // viewer left the file alone. Its age is set after the write, because writing gives
            // the file the current time.
            test_support::write_bytes(page, "old page");
            set_file_age(page, c.page_age);
        }
        set_file_age(f.document_path(address_one), c.document_age);
        f.tree.select(f.one);
        // A page that was missing has been created by now and also differs from the placeholder,
        // so one comparison covers all three cases.
        EXPECT_EQ(test_support::read_bytes(page) != "old page", c.regenerated);
        EXPECT_EQ(f.main_view.current, page);
    }
}

TEST(FeedViewer, SelectingAnItemJumpsToItsAnchorAndMarksItRead) {
    feed_viewing f;
    f.tree.select(f.one);
    const int loads = navigations(f.main_view);
    f.list.select(&f.list[1]);
    // Row 1 holds the second item, hence #item2. The view is only given a new address within the
    // page it already shows, which is why the count of navigations must not rise.
    EXPECT_EQ(f.main_view.calls.back(), "set_document_url " + f.page_path(address_one) + "#item2");
    EXPECT_EQ(navigations(f.main_view), loads) << "no reload for an item";
    EXPECT_EQ(f.list[1].image(), 1);
}

TEST(FeedViewer, ReadingTheLastNewItemClearsTheNodeAndThenTheTray) {
    feed_viewing f;
    // The last download brought Beta only: its identity was not in the document before,
    // however it is dated.
    for (const char* address : {address_one, address_two}) {
        const std::string key = orvik::url_to_file_name(address);
        // The first call makes a and g known; the second, with the later number 101, adds b, so b
        // alone counts as new. Noting a single document would not give this difference between
        // known and new items.
        f.program.reading.note_document(
            key, {identity_key("http://example.org/a"), identity_key("http://example.org/g")}, 100);
        f.program.reading.note_document(key,
                                        {identity_key("http://example.org/b"),
                                         identity_key("http://example.org/a"),
                                         identity_key("http://example.org/g")},
                                        101);
    }
    // The tree images are set by hand, as the documents are noted without a download. Both nodes
    // need the new-items image, or the tray would have nothing to wait for after feed one.
    test_support::show_state(*f.one, orvik::tree_image::new_items);
    test_support::show_state(*f.two, orvik::tree_image::new_items);
    f.tree.select(f.one);
    // Row images stand for the marks: 2 is new, 0 is unread but seen in an earlier document, and 1
    // is read. Beta alone is new here.
    ASSERT_EQ(f.list[0].image(), 2);
    EXPECT_EQ(f.list[1].image(), 0);
    EXPECT_EQ(f.list[2].image(), 0);
    // Selecting Beta reads the only new item of feed one. The node drops its image although two
    // older items are still unread, so the image follows new items and not unread ones.
    f.list.select(&f.list[0]);
    EXPECT_EQ(f.one->image(), orvik::tree_image::nothing_new);
    EXPECT_FALSE(f.window.tray) << "feed two still has news";

    f.tree.select(f.two);
    f.list.select(&f.list[0]);
    EXPECT_EQ(f.two->image(), orvik::tree_image::nothing_new);
    // The tray is set once no feed has new items left. Until then it stays unset, as the check
    // after feed one shows.
    EXPECT_EQ(f.window.tray, orvik::tray_state::idle);
}

TEST(FeedViewer, ReadItemsStayReadAcrossFeedsAndRestarts) {
    feed_viewing f;
    for (platform::tree_node* feed : {f.one, f.two})
        static_cast<orvik::feed_t*>(feed->data())->count = "3";
    f.tree.select(f.one);
    // The caption gives the total and then the unread. The folder adds up its feeds: 3 + 3 in
    // total, but only 3 unread, as feed two has no reading state until it is selected. Reading one
    // item makes that 6/2, and selecting feed two adds its three unread for 6/5.
    EXPECT_EQ(f.one->text(), "Feed & one [3/3]");
    EXPECT_EQ(f.folder->text(), "Folder [6/3]") << "feed two is not counted before it is seen";
    f.list.select(&f.list[1]);
    EXPECT_EQ(f.one->text(), "Feed & one [3/2]");
    EXPECT_EQ(f.folder->text(), "Folder [6/2]");
    f.tree.select(f.two);
    EXPECT_EQ(f.folder->text(), "Folder [6/5]");
    f.tree.select(f.one);
    EXPECT_EQ(f.list[1].image(), 1) << "read in this feed before";
    EXPECT_EQ(f.list[0].image(), 0);
    ASSERT_TRUE(orvik::save_lists(f.program));

    // The next run reads the marks from the program directory.
    orvik::session again(f.home.path().string());
    const std::string key = orvik::url_to_file_name(address_one);
    EXPECT_EQ(again.reading.mark(key, identity_key("http://example.org/a")),
              orvik::item_mark::read);
    EXPECT_EQ(again.reading.count(key)->unread, 2);
}

TEST(FeedViewer, NextAndPreviousItemStopAtTheEnds) {
    feed_viewing f;
    f.tree.select(f.one);
    // Nothing is focused after a feed is selected. Going back then starts from the end of the list
    // and going forward from its beginning, and neither wraps round at the ends.
    f.viewer->previous_item();
    EXPECT_EQ(f.list.focused(), &f.list[2]) << "no focus: previous goes to the last row";
    f.viewer->next_item();
    EXPECT_EQ(f.list.focused(), &f.list[2]) << "stays on the last row";
    EXPECT_EQ(f.list.selected(), &f.list[2]);
    f.list.set_focused(nullptr);
    f.viewer->next_item();
    EXPECT_EQ(f.list.focused(), &f.list[0]);
    f.viewer->previous_item();
    EXPECT_EQ(f.list.focused(), &f.list[0]);
    // Moving with these commands selects the row as well as focusing it, so the page has followed
    // to the anchor of row 0.
    EXPECT_EQ(f.main_view.calls.back(), "set_document_url " + f.page_path(address_one) + "#item1");
}

TEST(FeedViewer, NextAndPreviousFeedSkipFoldersAndPausedFeeds) {
    reading_fixture f;
    // The order in the tree is First, Folder, Paused, Last. One step from First must therefore
    // pass over two nodes to reach Last, and one step back must pass over the same two.
    auto& first = f.add_feed("First", "http://example.org/1");
    f.add_folder("Folder");
    auto& paused = f.add_feed("Paused", "http://example.org/2");
    test_support::show_state(paused, orvik::tree_image::paused);
    auto& last = f.add_feed("Last", "http://example.org/3");
    f.viewer->next_feed();
    EXPECT_EQ(f.tree.selected(), nullptr) << "nothing without a selection";
    f.tree.select(&first);
    f.viewer->next_feed();
    EXPECT_EQ(f.tree.selected(), &last);
    f.viewer->next_feed();
    EXPECT_EQ(f.tree.selected(), &last);
    f.viewer->previous_feed();
    EXPECT_EQ(f.tree.selected(), &first);
    f.viewer->previous_feed();
    EXPECT_EQ(f.tree.selected(), &first);
}

TEST(FeedViewer, SortingTheDateColumnGivesNewestThenOldestAndTextSortsAToZ) {
    feed_viewing f;
    f.tree.select(f.one);
    // The first sort ignores case: comparing bytes would put "alpha" after "Gamma", since small
    // letters follow capitals. Sorting the same column again reverses it.
    f.viewer->sort_by_column(0);
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
    f.viewer->sort_by_column(0);
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Gamma", "Beta", "alpha"}));
    // Changing to another column starts that column's own first direction, newest first for dates,
    // whatever direction the title column was left in.
    f.viewer->sort_by_column(1);
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Beta", "alpha", "Gamma"}));
    f.viewer->sort_by_column(1);
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Gamma", "alpha", "Beta"}));
    // Rows keep their item numbers, so a sorted row still jumps to its own anchor.
    f.list.select(&f.list[0]);
    // Gamma is the third item of the document but the top row now. The anchor must come from the
    // row's data, as its position would give #item1.
    EXPECT_EQ(f.main_view.calls.back(), "set_document_url " + f.page_path(address_one) + "#item3");
}

TEST(FeedViewer, DatesThatCannotBeReadAreShownAsWrittenAndSortBesideTheItemBefore) {
    reading_fixture f;
    constexpr const char* address = "http://jornal.example.com.br/feed";
    auto& feed = f.add_feed("Jornal", address);
    f.store_document(address,
                     test_support::read_bytes(std::string(ORVIK_SOURCE_DIR) +
                                              "/tests/data/rss20-dates-in-portuguese.xml"));
    f.tree.select(&feed);
    ASSERT_EQ(f.list.size(), 4u);
    // The column shows the date text of the document unchanged where it could not be read, so the
    // reader still sees something.
    EXPECT_EQ(f.list[1].sub_item(0), "Dom, 23 Set 2018 18:30:00 -0300");
    f.viewer->sort_by_column(0); // by title first, so that the list is out of document order
    f.viewer->sort_by_column(1);
    EXPECT_EQ(captions(f.list),
              (std::vector<std::string>{"Primeira", "Segunda", "Terceira", "Quarta"}));
    // An undated item takes its place from the item before it in the document. Primeira, Segunda
    // and Terceira thus move as one group and keep their order inside it; a plain reversal would
    // give Quarta, Terceira, Segunda, Primeira.
    f.viewer->sort_by_column(1);
    EXPECT_EQ(captions(f.list),
              (std::vector<std::string>{"Quarta", "Primeira", "Segunda", "Terceira"}));
}

TEST(FeedViewer, GoingBackWalksTheHistory) {
    feed_viewing f;
    // With nothing recorded yet, a step back meets an empty entry and must leave the tree without
    // a selection.
    f.viewer->go_back();
    EXPECT_EQ(f.window.panels[1], "") << "a fresh history changes nothing";
    EXPECT_EQ(f.tree.selected(), nullptr);

    f.tree.select(f.one);
    f.tree.select(f.two);
    // The history now holds feed one, feed two and a row of feed two. The steps back are not
    // recorded themselves; otherwise the second one would return to feed two instead of reaching
    // feed one.
    f.list.select(&f.list[2]);
    f.viewer->go_back(); // the feed two itself
    EXPECT_EQ(f.window.panels[1], "");
    f.viewer->go_back();
    EXPECT_EQ(f.main_view.current, f.page_path(address_one));
    EXPECT_EQ(f.window.panels[1], "Feed & one [3/3]");
    f.viewer->go_back();
    EXPECT_EQ(f.main_view.current, f.page_path(address_one)) << "an empty entry changes nothing";
    EXPECT_EQ(f.window.panels[1], "");
}

TEST(FeedViewer, GoingBackToARowSelectsItWithoutRecording) {
    feed_viewing f;
    f.tree.select(f.one);
    f.list.select(&f.list[2]);
    f.tree.select(f.two);
    // The entry names a row of a feed no longer on display, so feed one has to be shown and its
    // list filled before the row can be selected. The panel says 3/2 because Gamma was read on the
    // first visit.
    f.viewer->go_back();
    EXPECT_EQ(f.list.selected(), &f.list[2]);
    EXPECT_EQ(f.window.panels[1], "Feed & one [3/2] >>> Gamma");
}

TEST(FeedViewer, GoingBackFromAnotherTabShowsTheFeedTab) {
    feed_viewing f;
    f.tree.select(f.one);
    f.list.select(&f.list[0]);
    f.list.select(&f.list[2]);
    f.tabs->OpenUrlInTab("http://example.org/item", "item", true);
    ASSERT_EQ(f.window.active, 1u);
    f.viewer->go_back(); // the row itself
    f.viewer->go_back();
    EXPECT_EQ(f.list.selected(), &f.list[0]);
    // The history changes the page and the rows of tab 0, so the step must also bring that tab to
    // the front, with the navigation bar off.
    EXPECT_EQ(f.window.active, 0u) << "the step back is shown, not taken out of sight";
    EXPECT_FALSE(f.window.navigation_bar);
}

TEST(History, AHundredStepsBackReturnToWhereReadingStarted) {
    orvik::history_t places;
    places.record({1, -1});
    places.record({2, -1});
    // A step back skips the latest entry, which is the place being shown, and returns the one
    // recorded before it.
    EXPECT_EQ(places.step_back().node, 1u);
    EXPECT_EQ(places.step_back().node, 0u) << "entries start empty";
    // Two steps are done already, so this loop of 98 makes a hundred. The history is a ring of a
    // hundred entries, which brings the reading position back to 2, and the next step returns node
    // 1 again.
    for (int i = 2; i < 100; ++i)
        places.step_back();
    EXPECT_EQ(places.read_position(), 2u);
    EXPECT_EQ(places.step_back().node, 1u);
}

TEST(History, RecordingWrapsAfterAHundredEntries) {
    orvik::history_t places;
    // The 101st record lands on the oldest entry, and the write index ends at 101 - 100 = 1. The
    // step back then has to cross the end of the ring to get from 101 to 100.
    for (int i = 1; i <= 101; ++i)
        places.record({static_cast<platform::node_handle>(i), -1});
    EXPECT_EQ(places.write_index(), 1u);
    EXPECT_EQ(places.step_back().node, 100u);
}

TEST(FeedViewer, ADeletedNodeIsNeverShownFromTheHistory) {
    feed_viewing f;
    f.tree.select(f.one);
    f.tree.select(f.two);
    f.tree.remove(*f.one);
    // The removed feed's entry is still in the history. Two steps back are enough to meet it, and
    // the view must keep showing feed two rather than a node that is gone.
    f.viewer->go_back();
    f.viewer->go_back();
    EXPECT_EQ(f.main_view.current, f.page_path(address_two));
}

TEST(FeedViewer, EnterOpensLinksOutsideOrInABackgroundTab) {
    for (const bool external : {false, true}) {
        SCOPED_TRACE(external ? "external" : "in a tab");
        feed_viewing f;
        // The fixture is built inside the loop, so the tab opened in one round does not show up in
        // the other round's count of tabs.
        f.options().external_open_enabled = external;
        f.tree.select(f.one);
        f.list.select(&f.list[1]);
        f.viewer->list_enter(false);
        if (external) {
            EXPECT_EQ(f.desktop.opened, (std::vector<std::string>{"http://example.org/a"}));
            EXPECT_EQ(f.window.tabs.size(), 1u);
        } else {
            EXPECT_TRUE(f.desktop.opened.empty());
            ASSERT_EQ(f.window.tabs.size(), 2u);
            // The new tab is named after the item and loads its link, while the feed tab stays in
            // front so that reading can go on.
            EXPECT_EQ(f.window.tabs[1].caption, "alpha");
            EXPECT_EQ(f.window.active, 0u) << "in the background";
            EXPECT_EQ(f.window.view_of(1).current, "http://example.org/a");
        }
    }
}

// Without a browser that can start, each command says so once instead of doing nothing.
TEST(FeedViewer, BrowserCommandsReportOnceWhenNoBrowserStarts) {
    struct command_case {
        const char* name;
        std::function<void(feed_viewing&)> run;
        // A function rather than a string, because the page path belongs to the fixture of the
        // current round and is not known when the table is built.
        std::function<std::string(const feed_viewing&)> first_address;
    };
    const command_case cases[] = {
        {"open in browser", [](feed_viewing& f) { f.tabs->open_page_in_browser(); },
         [](const feed_viewing& f) { return f.page_path(address_one); }},
        {"open link in browser", [](feed_viewing& f) { f.viewer->view_link_in_browser(); },
         [](const feed_viewing&) { return std::string("http://example.org/a"); }},
        {"open all links",
         [](feed_viewing& f) {
             f.options().external_open_enabled = true;
             // All links means the whole list from the top: the first address tried is Beta's,
             // although alpha and Gamma are the selected rows.
             f.viewer->view_links(true);
         },
         [](const feed_viewing&) { return std::string("http://example.org/b"); }},
    };
    for (const auto& c : cases) {
        for (const bool starts : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (starts ? ", browser starts" : ", no browser"));
            feed_viewing f;
            f.tree.select(f.one);
            f.list.select(&f.list[1]);
            // A second selected row gives the link command two addresses to open, so that stopping
            // after the first failure can be seen.
            f.list[2].set_selected(true);
            f.desktop.shell_open_succeeds = starts;
            c.run(f);
            // The fake desktop records an address even when opening it fails, so the attempt can
            // be checked with and without a browser.
            ASSERT_FALSE(f.desktop.opened.empty());
            const std::string first = c.first_address(f);
            EXPECT_EQ(f.desktop.opened.front(), first);
            if (starts) {
                EXPECT_TRUE(f.desktop.messages.empty());
                continue;
            }
            // The link command has two addresses and the command for all links has three. After
            // one failure the others would fail as well, and each would bring its own message.
            EXPECT_EQ(f.desktop.opened.size(), 1u) << "the rest is not tried";
            ASSERT_EQ(f.desktop.messages.size(), 1u);
            EXPECT_EQ(f.desktop.messages[0].icon, platform::message_icon::error);
            EXPECT_NE(f.desktop.messages[0].text.find(ansi("Не удалось открыть в браузере")),
                      std::string::npos);
            EXPECT_NE(f.desktop.messages[0].text.find(first), std::string::npos);
        }
    }
}

TEST(FeedViewer, HidingAndShowingTheListRefillsItForTheShownNode) {
    feed_viewing f;
    f.tree.select(f.one);
    // The return value is the new visibility: false once the list is hidden, true once it is shown
    // again.
    EXPECT_FALSE(f.viewer->toggle_list());
    f.tree.select(f.two);
    EXPECT_EQ(f.list.size(), 3u) << "a hidden list is left alone";
    EXPECT_TRUE(f.viewer->toggle_list());
    // The two feeds have the same three captions, so the rows cannot tell them apart; the marker 2
    // shows that the list was filled for feed two.
    EXPECT_EQ(f.viewer->list_marker(), 2);
}

TEST(FeedViewer, AStoredCountFollowsTheRowsAndTheCaption) {
    feed_viewing f;
    auto* record = static_cast<orvik::feed_t*>(f.one->data());
    // A count that does not match the document. Filling the list must replace the stored 7 with
    // the 3 rows found and rebuild the caption from that.
    record->count = "7";
    f.tree.select(f.one);
    EXPECT_EQ(*record->count, "3");
    EXPECT_EQ(f.one->text(), "Feed & one [3/3]");
}

TEST(FeedViewer, ColourCommandsStoreAndPaint) {
    reading_fixture f;
    // No colours have been chosen yet, so applying them also stores the defaults in the options.
    f.viewer->apply_colors();
    EXPECT_EQ(f.options().windows_news_list_color_dark, orvik::default_dark_row_color);
    EXPECT_EQ(f.window.light, orvik::system_window_color);
    f.window.color_answer = 0x123456;
    f.viewer->choose_light_color();
    EXPECT_EQ(f.options().windows_news_list_color_light, 0x123456);
    EXPECT_EQ(f.window.light, 0x123456);
    // An empty answer means that the colour dialog was cancelled, which must leave the stored
    // colour as it was.
    f.window.color_answer.reset();
    f.viewer->choose_dark_color();
    EXPECT_EQ(f.options().windows_news_list_color_dark, orvik::default_dark_row_color);
    f.viewer->default_colors();
    EXPECT_EQ(f.options().windows_news_list_color_light, orvik::system_window_color);
    EXPECT_EQ(f.options().windows_news_list_font_color, orvik::system_window_text_color);
}

TEST(FeedViewer, HoveringShowsTheAddressUnderTheMouse) {
    feed_viewing f;
    f.viewer->tree_hovered(f.one);
    EXPECT_EQ(f.window.panels[0], address_one);
    // A folder has no address, so the panel is emptied rather than left with the address of the
    // feed hovered before.
    f.viewer->tree_hovered(f.folder);
    EXPECT_EQ(f.window.panels[0], "");
    // The list has rows only after a feed is selected, whereas hovering over the tree needs no
    // selection.
    f.tree.select(f.one);
    f.viewer->list_hovered(&f.list[2]);
    EXPECT_EQ(f.window.panels[0], "http://example.org/g");
}

TEST(FeedViewer, CopyCommandsPutLinksOnTheClipboard) {
    feed_viewing f;
    f.tree.select(f.one);
    f.list.select(&f.list[2]);
    f.viewer->copy_link();
    EXPECT_EQ(f.desktop.clipboard, "http://example.org/g");
    // The feed's address comes from the feed, not from the row, although a row is selected and its
    // link was copied just before.
    f.viewer->copy_feed_address();
    EXPECT_EQ(f.desktop.clipboard, address_one);
}

TEST(FeedViewer, TheSelectionIsShownOnceItHasSettled) {
    // The window's hook, which holds the selection's report until it has settled.
    feed_viewing f(true);
    f.tree.select(f.one);
    f.tree.select(f.two);
    ASSERT_EQ(f.deferred.size(), 2u);
    EXPECT_EQ(navigations(f.main_view), 0) << "nothing shown before the selection settles";
    // The reports run in the order they came. By the time the first one runs the tree already has
    // feed two selected, so it finds itself out of date and shows nothing; only the second
    // navigates.
    for (auto& work : f.deferred)
        work();
    EXPECT_EQ(f.main_view.current, f.page_path(address_two));
    EXPECT_EQ(navigations(f.main_view), 1) << "the superseded selection is skipped";
}

} // namespace

namespace {

TEST(FeedViewer, TheFirstNodeOfTheTreeIsShownAtTheStart) {
    struct start_case {
        const char* name;
        // The place is a position counted from zero: "1" means the second feed, and "7" lies
        // beyond a list of two.
        const char* kept_place; // selected.txt; null: none
        const char* shown;
    };
    const start_case cases[] = {
        {"a first start shows the first node", nullptr, address_one},
        {"the node selected at the last run comes back", "1\n", address_two},
        {"a place past the end of the list falls back to the first", "7\n", address_one},
    };
    const std::string list = "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>"
                             "<outline text=\"One\" type=\"rss\" xmlUrl=\"" +
                             std::string(address_one) +
                             "\"/>"
                             "<outline text=\"Two\" type=\"rss\" xmlUrl=\"" +
                             address_two + "\"/></body></opml>\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reading_fixture f;
        test_support::write_bytes(f.home.file("feeds.opml"), list);
        // The file is left out altogether for a first start, which is a different case from a file
        // with an unusable place in it.
        if (c.kept_place)
            test_support::write_bytes(f.home.file("selected.txt"), c.kept_place);
        f.store_document(address_one, three_item_feed());
        f.store_document(address_two, three_item_feed("Feed two"));

        f.space.open_lists({});
        ASSERT_EQ(f.tree.size(), 2u);
        EXPECT_EQ(f.tree.selected(), nullptr) << "nothing is shown before the window is";
        // Loading the lists and showing a node are separate steps: open_lists fills the tree only,
        // and start_reading makes the first selection. The documents must be stored before it, as
        // that selection builds the page.
        f.space.start_reading();
        EXPECT_EQ(f.main_view.current, f.page_path(c.shown));
        EXPECT_EQ(f.list.size(), 3u);
        EXPECT_TRUE(f.desktop.messages.empty()) << "no damaged or unreadable files";
    }
}

} // namespace

namespace {

TEST(FeedViewer, TheMiddleButtonPausesAndResumesAFeedAndSavesTheList) {
    feed_viewing f;
    // Pausing changes the list, and saving writes the nodes of the tree, so the list has to be
    // attached to the tree first.
    f.feed_list.attach(&f.tree);
    f.viewer->tree_middle_clicked(*f.one);
    EXPECT_EQ(f.one->image(), orvik::tree_image::paused);
    // The pause itself takes effect although the save fails. The list stays marked as modified, so
    // the change is not lost to a later save, and the status panel reports the failure.
    EXPECT_TRUE(f.feed_list.modified()) << "a list without a file cannot be saved";
    EXPECT_EQ(f.window.status_panel(2), orvik::ansi("Не удалось сохранить список каналов."));

    f.feed_list.set_file_name(f.home.file("feeds.opml"));
    f.viewer->tree_middle_clicked(*f.one);
    EXPECT_EQ(f.one->image(), orvik::tree_image::feed);
    EXPECT_FALSE(f.feed_list.modified());
    EXPECT_NE(test_support::read_bytes(f.home.file("feeds.opml")).find("active"),
              std::string::npos);
    // Detached before the fixture is torn down, so that the list does not refer to a tree that may
    // go first.
    f.feed_list.attach(nullptr);
}

// A document long enough to be read off the main thread: `items` items, newest first.
std::string long_feed(int items) {
    // The titles are escaped twice, as feeds with HTML in their titles are: reading the XML turns
    // "&amp;amp;" into "&amp;", and decoding the title turns that into "&".
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
                       "<title>Long</title><link>http://example.org/</link>\n";
    const std::string padding(200, 'x');
    // The days run from 10 to 27 and start over every 18 items, so many items share a date. Item
    // 17 is the first with day 10 + 17 = 27, which puts it on top when the list is sorted newest
    // first. The padding adds 200 bytes to each item, over 600,000 for 3000 of them.
    for (int n = 0; n < items; ++n)
        text += "<item><title>Item " + std::to_string(n) + " &amp;amp; more</title><link>" +
                "http://example.org/" + std::to_string(n) + "</link><pubDate>" +
                std::to_string(10 + n % 18) + " Nov 2026 10:00:00 GMT</pubDate><description>" +
                padding + "</description></item>\n";
    return text + "</channel></rss>\n";
}

// The window's viewer: long documents are read on the reader's thread and their rows
// come through the dispatcher a slice at a time.
struct long_feed_viewing : reading_fixture {
    platform::tree_node* folder = &add_folder("Folder");
    platform::tree_node* longer = &add_feed("Long", address_one, folder);
    platform::tree_node* other = &add_feed("Feed two", address_two, folder);
    static constexpr size_t items = 3000;

    long_feed_viewing() {
        store_document(address_one, long_feed(static_cast<int>(items)));
        store_document(address_two, three_item_feed("Feed two"));
    }
    bool filled() {
        // The dispatcher only runs work while it is driven here, so rows cannot arrive behind a
        // test's back. The limit of 20 seconds turns a filling that never ends into a false result
        // instead of a hang.
        return dispatcher.run_until([&] { return !viewer->filling(); }, std::chrono::seconds(20));
    }
};

TEST(FeedViewer, ALongFeedsListIsFilledLaterAsItWouldBeAtOnce) {
    long_feed_viewing f;
    for (const bool sorted : {false, true}) {
        f.options().windows_news_list_sorted = sorted;
        // The other feed comes first in both rounds, so that selecting the long one is a change of
        // node and starts a new filling.
        f.tree.select(f.other);
        f.tree.select(f.longer);
        // The page is on its way before any row.
        EXPECT_EQ(f.main_view.current, f.page_path(address_one));
        EXPECT_TRUE(f.viewer->filling());
        EXPECT_TRUE(f.list.empty());
        ASSERT_TRUE(f.filled());
        const std::vector<std::string> later = test_support::row_texts(f.list);
        ASSERT_EQ(later.size(), f.items);
        // Unsorted rows follow the document, so Item 0 leads. Sorted ones start with the latest
        // date, and among the items sharing it the first in the document, Item 17, comes first.
        EXPECT_EQ(f.list[0].caption(), sorted ? "Item 17 & more" : "Item 0 & more");
        // As a selection would: the sort starts from the newest.
        for (size_t i = 0; i < f.list.column_count(); ++i)
            f.list.set_column_tag(i, 0);
        // This call fills the list on the spot, without the dispatcher, and gives the reference
        // for the rows that came in slices.
        f.viewer->fill_news_list(*f.longer);
        EXPECT_EQ(test_support::row_texts(f.list), later) << sorted;
    }

    // Items read stay away from a list of the unread only, as they do from one filled at once.
    f.options().windows_news_list_sorted = false;
    f.list.select(&f.list[0]);
    f.list.select(&f.list[5]);
    f.viewer->set_only_unread(true);
    // Two rows were read, so 2998 remain. This list is the reference for the filling below, which
    // has to leave out the same two rows while it adds its slices.
    const std::vector<std::string> unread = test_support::row_texts(f.list);
    ASSERT_EQ(unread.size(), f.items - 2);
    f.tree.select(f.other);
    f.tree.select(f.longer);
    ASSERT_TRUE(f.filled());
    EXPECT_EQ(test_support::row_texts(f.list), unread);
}

TEST(FeedViewer, ALongFeedsListGivesWayAndIsFinishedWhenWanted) {
    long_feed_viewing f;
    // Another feed chosen while the long one is read: its rows stay.
    f.tree.select(f.longer);
    f.tree.select(f.other);
    EXPECT_FALSE(f.viewer->filling());
    // The condition is never met, so this simply runs the dispatcher for 300 milliseconds. Slices
    // of the long feed still under way get their chance to arrive, and they must not end up among
    // the rows of the other feed.
    f.dispatcher.run_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Beta", "alpha", "Gamma"}));

    // Sorting wants every row: the filling ends there.
    f.tree.select(f.longer);
    // Sorting a part of the rows would give a wrong order once the others came, so the viewer
    // finishes the list within this call and then sorts it.
    f.viewer->sort_by_column(0);
    EXPECT_FALSE(f.viewer->filling());
    ASSERT_EQ(f.list.size(), f.items);
    EXPECT_EQ(f.list[0].caption(), "Item 0 & more");
    EXPECT_EQ(f.list[1].caption(), "Item 1 & more");
    // Titles compare as text, not by number, so Item 10 comes straight after Item 1 and ahead of
    // Item 2.
    EXPECT_EQ(f.list[2].caption(), "Item 10 & more");
    f.dispatcher.run_until([] { return false; }, std::chrono::milliseconds(300));
    // Slices arriving after the list was finished must be dropped; adding them would list items
    // twice.
    EXPECT_EQ(f.list.size(), f.items);
}

} // namespace

namespace {

// A feed that writes markup where text belongs, and an address with Japanese letters.
TEST(FeedViewer, TitlesDescriptionsAndAddressesAreShownAsText) {
    reading_fixture f;
    const std::string address = "http://127.0.0.1:1/%E6%97%A5%E6%9C%AC/feed";
    platform::tree_node& feed = f.add_feed("Markup", address);
    static_cast<orvik::feed_t*>(feed.data())->description =
        "&lt;p&gt;Die Liste wurde erg&amp;auml;nzt&lt;/p&gt;";
    f.store_document(address,
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                     "<title>Markup</title><item><title>&#x0024;4300 per "
                     "m&lt;sup&gt;2&lt;/sup&gt;</title>"
                     "<link>http://127.0.0.1:1/\xE6\x97\xA5\xE6\x9C\xAC/item</link></item>"
                     "</channel></rss>");
    f.tree.select(&feed);
    ASSERT_EQ(f.list.size(), 1u);
    EXPECT_EQ(f.list[0].caption(), "$4300 per m2");
    EXPECT_EQ(f.window.panels[1], "Die Liste wurde erg&#228;nzt");
    f.viewer->list_hovered(&f.list[0]);
    EXPECT_EQ(f.window.panels[0], "http://127.0.0.1:1/&#26085;&#26412;/item");
    f.viewer->tree_hovered(&feed);
    EXPECT_EQ(f.window.panels[0], "http://127.0.0.1:1/&#26085;&#26412;/feed");
}

} // namespace
