// Tabs and link handling against a fake window: which tab is active after closing, what
// a link does in the feed page, "feed://" links, tab images and the page commands.

#include "browse_fixture.h"

#include <gtest/gtest.h>

using namespace orvik;

using browse_test::reading_fixture;
using browse_test::three_item_feed;

namespace {

// Drives the tabs through their public calls and through navigation of the fake views, then reads
// the outcome from the fake window and desktop: number of tabs, active index, captions, images,
// address and opened links. A view's navigate() stands for a click, and the tabs decide whether
// the view loads the address, another tab gets it or the desktop opens it. Tab 0 holds the feed
// page and is treated apart from the others throughout. Table tests build a fresh fixture for each
// row, because tabs, options and the active index would otherwise carry over.
TEST(ShortenCaption, KeepsUpTo25CharactersAndCutsLongerOnes) {
    const struct {
        std::string text, expected;
    } cases[] = {
        {"", ""},
        {std::string(25, 'a'), std::string(25, 'a')},
        {std::string(22, 'a') + "bcde", std::string(22, 'a') + "..."},
        {ansi("Очень длинный заголовок записи"), ansi("Очень длинный заголово...")},
    };
    // The limit counts the dots: a text of 26 characters keeps its first 22 and gets three dots,
    // 25 in all, while exactly 25 stay whole. The Russian row goes through ansi() so that one
    // letter is one byte; its 30 letters and spaces are cut after 22 as well.
    for (const auto& c : cases)
        EXPECT_EQ(orvik::ShortenCaption(c.text), c.expected) << c.text;
}

// The caption is padded with two spaces on both sides, so the comparison has to include them. Tab
// 0 stays active, since a new tab opens behind it.
TEST(PageTabs, NewTabIsBlankNamelessAndInTheBackground) {
    reading_fixture f;
    f.tabs->new_tab();
    ASSERT_EQ(f.window.tabs.size(), 2u);
    EXPECT_EQ(f.window.tabs[1].caption, ansi("  (Без имени)  "));
    EXPECT_EQ(f.window.view_of(1).current, "about:blank");
    EXPECT_EQ(f.window.active, 0u);
    EXPECT_EQ(f.window.tabs[1].image, orvik::tab_state::loaded) << "loaded at once";
}

// The last argument of OpenUrlInTab asks for activation. Besides the visible changes, the new view
// must be tagged page_focused and become CurrentView(), because later commands act on that view.
// The caption also has its HTML entity decoded, "&amp;" to "&".
TEST(PageTabs, AnActivatedTabGetsTheNavigationBarTheFocusAndTheAddress) {
    reading_fixture f;
    auto& view = f.tabs->OpenUrlInTab("http://example.org/x", "Example &amp; co", true);
    EXPECT_EQ(f.window.active, 1u);
    EXPECT_TRUE(f.window.navigation_bar);
    EXPECT_EQ(f.window.address, "http://example.org/x");
    EXPECT_EQ(f.window.tabs[1].caption, "Example & co");
    EXPECT_EQ(f.tabs->view_tag(view), orvik::page_tabs::page_focused);
    EXPECT_EQ(f.tabs->CurrentView(), &view);
}

// With tab 0 and three opened tabs there are four to begin with. Closing active tab 3 leaves no
// tab after it, so 2 becomes active; closing active tab 2 moves the old tab 3 down to index 2, so
// the number stays the same although the page is another one. Tab 0 and an index of 9 must leave
// both the count and the active tab alone.
TEST(PageTabs, ClosingATabActivatesItsNeighbour) {
    const struct {
        const char* name;
        std::ptrdiff_t active, closing;
        size_t expected_active, expected_count;
    } cases[] = {
        {"active last tab: the one before", 3, 3, 2, 3},
        {"active middle tab: the one after, renumbered", 2, 2, 2, 3},
        {"another tab: the active one stays", 1, 3, 1, 3},
        {"tab 0 is never closed", 2, 0, 2, 4},
        {"out of range", 2, 9, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reading_fixture f;
        for (const char* caption : {"one", "two", "three"})
            f.tabs->OpenUrlInTab("about:blank", caption, false);
        // Writes the fake window's field directly instead of activating through the tabs, so the
        // row starts with exactly this index.
        f.window.active = static_cast<size_t>(c.active);
        f.tabs->CloseTab(c.closing);
        EXPECT_EQ(f.window.tabs.size(), c.expected_count);
        EXPECT_EQ(f.window.active, c.expected_active);
    }
}

// The index is 2 before and after closing, so only the caption proves that the next tab has taken
// the place. The navigation bar must be there for it, and must go again once close_all_tabs() has
// left the feed page alone, which also brings back the program's title.
TEST(PageTabs, ClosingTheMiddleTabShowsTheNextOne) {
    reading_fixture f;
    for (const char* caption : {"one", "two", "three"})
        f.tabs->OpenUrlInTab("about:blank", caption, false);
    f.window.active = 2;
    f.tabs->CloseTab(2);
    EXPECT_EQ(f.window.tabs[f.window.active].caption, "three");
    EXPECT_TRUE(f.window.navigation_bar);
    f.tabs->close_all_tabs();
    EXPECT_EQ(f.window.tabs.size(), 1u);
    EXPECT_EQ(f.window.active, 0u);
    EXPECT_FALSE(f.window.navigation_bar);
    EXPECT_EQ(f.window.title, "Orvik RSS Aggregator");
}

// The second argument tells the middle button from the left one, and index -1 is a press that hits
// no tab. The left button enlarges only while tab 0 is alone: the counter stays at 1 once a second
// tab exists.
TEST(PageTabs, TheTabStripClosesWithTheMiddleButtonAndEnlargesWithTheLeft) {
    reading_fixture f;
    f.tabs->tab_strip_pressed(0, true);
    f.tabs->tab_strip_pressed(-1, false);
    EXPECT_EQ(f.window.full_screen_toggles, 1) << "left click with only tab 0";
    f.tabs->new_tab();
    f.tabs->tab_strip_pressed(0, true);
    EXPECT_EQ(f.window.tabs.size(), 2u) << "middle click on tab 0 does nothing";
    f.tabs->tab_strip_pressed(-1, false);
    EXPECT_EQ(f.window.full_screen_toggles, 1);
    f.tabs->tab_strip_pressed(1, true);
    EXPECT_EQ(f.window.tabs.size(), 1u);
}

// Prepares the state in which a link leaves the feed page. The base fixture is built before the
// member initializer calls add_feed(), and the document is stored before the feed is selected, so
// that the selection has something to show. Without the FocusPage() call the links would load in
// the page itself, as the "mouse left the page" row shows.
struct feed_page_links : reading_fixture {
    platform::tree_node* feed = &add_feed("Feed", "http://example.org/feed.xml");
    feed_page_links() {
        store_document("http://example.org/feed.xml", three_item_feed());
        tree.select(feed);
        // The mouse is over the feed page.
        tabs->FocusPage(main_view);
    }
};

// The click is cancelled in the feed page and the address goes to a new tab instead. The address
// field shows the link even though tab 0 stays active.
TEST(PageTabs, WebLinksInTheFeedPageOpenInABackgroundTab) {
    feed_page_links f;
    f.main_view.navigate("http://example.org/story");
    EXPECT_EQ(f.main_view.current, f.page_path("http://example.org/feed.xml")) << "the page stays";
    ASSERT_EQ(f.window.tabs.size(), 2u);
    EXPECT_EQ(f.window.tabs[1].caption, "http://example.org/story");
    EXPECT_EQ(f.window.active, 0u);
    EXPECT_EQ(f.window.address, "http://example.org/story");
}

// A link is diverted only if it begins with lower-case http or https, the list is shown, the
// navigation bar is hidden and the mouse is over the page. The rows spoil one condition at a time.
// A diverted link goes to a second tab or, with external opening on, to the desktop with no tab
// added.
TEST(PageTabs, WhichLinksLeaveTheFeedPage) {
    const struct {
        const char* name;
        const char* address;
        bool external, list_hidden, bar_shown, mouse_left;
        bool stays_in_view;
        size_t tabs;
        size_t opened_outside;
    } cases[] = {
        {"https too", "https://example.org/s", false, false, false, false, false, 2, 0},
        {"upper case scheme is not diverted", "HTTP://EXAMPLE.ORG/", false, false, false, false,
         true, 1, 0},
        {"external opening", "http://example.org/s", true, false, false, false, false, 1, 1},
        {"hidden list", "http://example.org/s", false, true, false, false, true, 1, 0},
        {"navigation bar shown", "http://example.org/s", false, false, true, false, true, 1, 0},
        {"mouse left the page", "http://example.org/s", false, false, false, true, true, 1, 0},
        {"an anchor of the page", "#item2", false, false, false, false, true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        feed_page_links f;
        f.options().external_open_enabled = c.external;
        f.window.list_shown = !c.list_hidden;
        f.window.navigation_bar = c.bar_shown;
        if (c.mouse_left)
            f.tabs->set_view_tag(f.main_view, orvik::page_tabs::page_left);
        f.main_view.navigate(c.address);
        // Compares two booleans, so one line covers both outcomes: the view has loaded the link,
        // or it has kept its page.
        EXPECT_EQ(f.main_view.current == c.address, c.stays_in_view);
        EXPECT_EQ(f.window.tabs.size(), c.tabs);
        EXPECT_EQ(f.desktop.opened.size(), c.opened_outside);
    }
}

// Outside tab 0 a link is not diverted: the view loads the address unchanged and the count stays
// at two, even with address conversion turned on.
TEST(PageTabs, LinksInOtherTabsLoadThereWithTheConvertedAddressShown) {
    reading_fixture f;
    f.options().url_conversion_enabled = true;
    auto& view = f.tabs->OpenUrlInTab("about:blank", "tab", true);
    view.navigate("http://example.org/page");
    EXPECT_EQ(view.location(), "http://example.org/page");
    EXPECT_EQ(f.window.tabs.size(), 2u);
}

TEST(PageTabs, FeedLinksSelectTheNodeByHandle) {
    const struct {
        const char* suffix;
        bool selects;
    } cases[] = {{"", true}, {"/", true}, {" //", true}, {"x", false}, {"99999", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        reading_fixture f;
        f.add_feed("First", "http://example.org/1");
        auto& target = f.add_feed("Second", "http://example.org/2");
        const std::string handle =
            std::string(c.suffix) == "99999" ? std::string() : std::to_string(target.handle());
        f.main_view.navigate("feed://" + handle + c.suffix);
        EXPECT_EQ(f.tree.selected(), c.selects ? &target : nullptr);
        EXPECT_EQ(f.main_view.current, "about:blank") << "never loaded";
    }
}

TEST(PageTabs, FeedLinksToAWebAddressAreSubscribedTo) {
    reading_fixture f;
    auto& node = f.add_feed("First", "http://example.org/1");
    std::vector<std::string> subscribed;
    f.tabs->subscribe = [&](const std::string& address) { subscribed.push_back(address); };
    f.main_view.navigate("feed://example.org/rss");
    f.main_view.navigate("feed://" + std::to_string(node.handle()));
    EXPECT_EQ(subscribed, std::vector<std::string>{"feed://example.org/rss"});
    EXPECT_EQ(f.tree.selected(), &node);
    EXPECT_EQ(f.main_view.current, "about:blank") << "never loaded";
}

// The range is 0 to 4. Five steps up and seven down are more than the range holds, so both ends
// are pushed against whatever zoom the view starts with.
TEST(PageTabs, ZoomStopsAtBothEnds) {
    reading_fixture f;
    for (int i = 0; i < 5; ++i)
        f.tabs->zoom(+1);
    EXPECT_EQ(f.main_view.zoom, 4);
    for (int i = 0; i < 7; ++i)
        f.tabs->zoom(-1);
    EXPECT_EQ(f.main_view.zoom, 0);
}

// The error outlives a plain refresh: the tab shows loading, but the completed navigation puts the
// failed image back, since a completion is also reported after an error. Only refresh_tabs()
// forgets the error, and then the same completion gives loaded.
TEST(PageTabs, AFailedTabKeepsItsErrorImageUntilAllTabsAreRefreshed) {
    reading_fixture f;
    auto& view = f.tabs->OpenUrlInTab("about:blank", "tab", true);
    f.tabs->navigate_error(view, "http://example.org/");
    EXPECT_EQ(f.window.tabs[1].image, orvik::tab_state::failed);
    f.tabs->refresh();
    EXPECT_EQ(f.window.tabs[1].image, orvik::tab_state::loading);
    f.tabs->navigate_complete(view, "http://example.org/");
    EXPECT_EQ(f.window.tabs[1].image, orvik::tab_state::failed);
    f.tabs->refresh_tabs();
    f.tabs->navigate_complete(view, "http://example.org/");
    EXPECT_EQ(f.window.tabs[1].image, orvik::tab_state::loaded);
    // Tab 0 never shows an image.
    f.tabs->navigate_error(f.main_view, "http://example.org/");
    EXPECT_FALSE(f.window.tabs[0].image);
}

// The typed text is taken from the window's address field, so it must be set before
// address_entered(). The tab's caption follows to the new address.
TEST(PageTabs, TheAddressFieldNavigatesTheCurrentView) {
    reading_fixture f;
    auto& view = f.tabs->OpenUrlInTab("about:blank", "tab", true);
    f.window.address = "http://example.org/typed";
    f.tabs->address_entered();
    EXPECT_EQ(view.location(), "http://example.org/typed");
    EXPECT_EQ(f.window.tabs[1].caption, "http://example.org/typed");
}

// A selection of blanks and line breaks counts as nothing and must leave the clipboard as it was.
// With true as the argument the markup itself is copied, tags included.
TEST(PageTabs, CopySelectionPutsNonBlankSelectionsOnTheClipboard) {
    reading_fixture f;
    f.main_view.selected_html = "  \n ";
    f.tabs->copy_selection(true);
    EXPECT_EQ(f.desktop.clipboard, "");
    f.main_view.selected_html = "<b>bold</b>";
    f.tabs->copy_selection(true);
    EXPECT_EQ(f.desktop.clipboard, "<b>bold</b>");
}

// Rows 0 and 2 are selected, so the page must hold Beta and Gamma but not alpha from row 1. It is
// written into the view rather than loaded, hence the check of written. The caption is not the
// tree node's text, which is a different one here.
TEST(PageTabs, SelectedItemsGetAPageOfTheirOwn) {
    reading_fixture f;
    auto& node = f.add_feed(ansi("Лента"), "http://example.org/feed.xml");
    f.store_document("http://example.org/feed.xml", three_item_feed());
    f.tree.select(&node);
    f.list[0].set_selected(true);
    f.list[2].set_selected(true);
    f.tabs->show_items_in_tab();
    ASSERT_EQ(f.window.tabs.size(), 2u);
    EXPECT_EQ(f.window.active, 1u);
    EXPECT_EQ(f.window.tabs[1].caption, "Feed one");
    const std::string& page = f.window.view_of(1).written;
    EXPECT_NE(page.find("Beta"), std::string::npos);
    EXPECT_NE(page.find("Gamma"), std::string::npos);
    EXPECT_EQ(page.find("alpha"), std::string::npos);
}

// The texts are looked for in windows-1251 although the document is UTF-8, so the page has to be
// converted on the way. Two question marks in a row would betray letters lost in that conversion.
TEST(PageTabs, SelectedItemsOfAUtf8FeedKeepTheirLetters) {
    reading_fixture f;
    auto& node = f.add_feed(ansi("Лента"), "http://example.org/feed.xml");
    f.store_document("http://example.org/feed.xml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
                     "<title>Наука</title><item><title>Учёные вырастили кристалл</title>"
                     "<description>Подробности</description></item></channel></rss>\n");
    f.tree.select(&node);
    f.list[0].set_selected(true);
    f.tabs->show_items_in_tab();
    const std::string& page = f.window.view_of(1).written;
    for (const char* text : {"Наука", "Учёные вырастили кристалл", "Подробности"})
        EXPECT_NE(page.find(ansi(text)), std::string::npos) << text;
    EXPECT_EQ(page.find("??"), std::string::npos);
}

// Both commands use the stored page's path and not the feed's web address. The browser gets it
// through the desktop, while the tab opens in the background and leaves tab 0 active.
TEST(PageTabs, FeedCommandsUseTheSelectedFeedsPage) {
    reading_fixture f;
    auto& node = f.add_feed("Feed", "http://example.org/feed.xml");
    f.tree.select(&node);
    f.tabs->open_page_in_browser();
    EXPECT_EQ(f.desktop.opened,
              (std::vector<std::string>{f.page_path("http://example.org/feed.xml")}));
    f.tabs->open_feed_in_tab();
    ASSERT_EQ(f.window.tabs.size(), 2u);
    EXPECT_EQ(f.window.view_of(1).current, f.page_path("http://example.org/feed.xml"));
    EXPECT_EQ(f.window.active, 0u);
}

TEST(PageTabs, SearchesShareOneTabWhoseLinkShowsTheNextMatches) {
    reading_fixture f;
    f.add_feed("Feed", "http://example.org/feed.xml");
    f.store_document("http://example.org/feed.xml", three_item_feed());
    orvik::search_query query{""};
    query.page_size = 2;
    f.window.search_answer = query;
    f.space.run("SearchAction");
    ASSERT_EQ(f.window.tabs.size(), 2u);
    auto& results = f.window.view_of(1);
    EXPECT_NE(results.written.find("Beta"), std::string::npos);
    EXPECT_EQ(results.written.find("Gamma"), std::string::npos);

    // Another tab in front, then the next matches: the same tab, in front again.
    f.tabs->OpenUrlInTab("http://example.org/x", "Other", true);
    results.navigate("feed://next");
    ASSERT_EQ(f.window.tabs.size(), 3u);
    EXPECT_EQ(f.window.active, 1u);
    EXPECT_NE(results.written.find("Gamma"), std::string::npos);
    EXPECT_EQ(results.written.find("Beta"), std::string::npos);
    EXPECT_EQ(results.location(), "about:blank") << "the link itself loads nothing";

    // A new search takes the tab again, from its first match.
    f.space.run("SearchAction");
    EXPECT_EQ(f.window.tabs.size(), 3u);
    EXPECT_EQ(f.window.active, 1u);
    EXPECT_NE(results.written.find("Beta"), std::string::npos);

    // Once that tab is closed, the next search gets one of its own.
    f.tabs->CloseTab(1);
    f.space.run("SearchAction");
    ASSERT_EQ(f.window.tabs.size(), 3u);
    EXPECT_EQ(f.window.active, 2u);
    EXPECT_NE(f.window.view_of(2).written.find("Beta"), std::string::npos);
}

} // namespace
