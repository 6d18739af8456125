// The enlarged view, Escape, the single-key reading commands and the panels' fonts over
// the fake window.

#include "browse/window_layout.h"
#include "browse_fixture.h"

#include <gtest/gtest.h>

using namespace browse_test;

namespace {

// Sends keys and layout commands to the layout object and checks the result in the options, the
// fake window and the calls recorded by the main view. The layout switches between the normal and
// the enlarged view, and the two keep separate settings for whether the list is shown. Escape and
// the reading keys look at the active window and the current mode first, so tests set those fields
// before the call. Several calls in a row build on each other, as with two Escapes that close
// first the tree and then the enlarged view.
const std::string address = "http://example.org/feed.xml";

// Stores the document but selects nothing, so a test can set its options before the feed is first
// shown.
struct layout_fixture : reading_fixture {
    platform::tree_node* feed = &add_feed("Feed", address);

    layout_fixture() { store_document(address, three_item_feed()); }
};

TEST(WindowLayout, TheEnlargedViewHidesThePanelsAndShowsTheListByItsOwnSetting) {
    layout_fixture f;
    f.options().windows_news_list_enabled = true;
    f.options().windows_news_list_full_screen = false;
    f.tree.select(f.feed);
    f.list.select(&f.list[1]);

    // The return value of toggle_enlarged() is the mode now in force, and that of toggle_list()
    // whether the list is now shown.
    EXPECT_TRUE(f.layout.toggle_enlarged());
    EXPECT_FALSE(f.window.side_panels);
    EXPECT_FALSE(f.window.list_shown);
    // The order of the last two calls counts: the page is first brought to the selected item and
    // then gets the focus, so the keyboard works in the page.
    EXPECT_EQ(f.main_view.calls.back(), "focus_page");
    EXPECT_EQ(f.main_view.calls[f.main_view.calls.size() - 2],
              "set_document_url " + f.page_path(address) + "#item2")
        << "the selected item stays in sight";

    // The list toggled in the enlarged view changes only that mode's setting.
    EXPECT_TRUE(f.layout.toggle_list());
    EXPECT_TRUE(f.options().windows_news_list_full_screen);
    EXPECT_TRUE(f.options().windows_news_list_enabled);
    EXPECT_FALSE(f.layout.toggle_list());

    EXPECT_FALSE(f.layout.toggle_enlarged());
    EXPECT_TRUE(f.window.side_panels);
    EXPECT_TRUE(f.window.list_shown);
    // Back in the normal view the same command switches the other setting, from true to false, and
    // the enlarged view's one stays as the earlier toggles left it.
    EXPECT_FALSE(f.layout.toggle_list());
    EXPECT_FALSE(f.options().windows_news_list_enabled);
    EXPECT_FALSE(f.options().windows_news_list_full_screen);
}

// While the enlarged view hides the list, picking another feed leaves its rows out of date.
// Leaving the view has to fill it again: one row of the new feed, not the three from before.
TEST(WindowLayout, AFeedPickedFromTheSlidTreeFillsTheListWhenTheEnlargedViewEnds) {
    layout_fixture f;
    const std::string other_address = "http://example.org/other.xml";
    platform::tree_node* other = &f.add_feed("Other", other_address);
    f.store_document(other_address,
                     "<rss version=\"2.0\"><channel><title>Other</title>"
                     "<item><title>Only</title><link>http://example.org/o</link></item>"
                     "</channel></rss>");
    f.options().windows_news_list_enabled = true;
    f.options().windows_news_list_full_screen = false;
    f.tree.select(f.feed);
    ASSERT_EQ(f.list.size(), 3u);

    f.layout.toggle_enlarged();
    f.window.tree_slid = true;
    f.tree.select(other);
    // The first Escape puts away the slid tree and the second ends the enlarged view.
    f.layout.escape();
    f.layout.escape();
    ASSERT_FALSE(f.layout.enlarged());
    ASSERT_TRUE(f.window.list_shown);
    ASSERT_EQ(f.list.size(), 1u) << "not the items of the feed shown before";
    EXPECT_EQ(f.list[0].caption(), "Only");
}

// One Escape does one thing, and the first duty that applies wins. The escapes list records the
// windows that were handed the key, so its being empty proves that the layout used the key itself.
TEST(WindowLayout, EscapeDoesTheFirstOfItsDuties) {
    layout_fixture f;
    // Another window active: the links window closes, any other gets the key.
    f.window.active_window = "links";
    f.layout.escape();
    EXPECT_EQ(f.window.active_window, "main");
    f.window.active_window = "other";
    f.layout.escape();
    EXPECT_EQ(f.window.escapes, std::vector<std::string>{"other"});
    f.window.active_window = "main";
    // Cleared so that the later check for no passed keys is not met by the "other" recorded above.
    f.window.escapes.clear();

    // In the enlarged view: the tree shown over it goes first, then the view itself.
    f.layout.toggle_enlarged();
    f.window.tree_slid = true;
    f.layout.escape();
    EXPECT_FALSE(f.window.tree_slid);
    EXPECT_TRUE(f.layout.enlarged());
    f.layout.escape();
    EXPECT_FALSE(f.layout.enlarged());
    EXPECT_TRUE(f.window.side_panels);
    EXPECT_TRUE(f.window.escapes.empty());

    // In the normal window the current view stops and the status says so.
    f.window.panels[0] = "http://example.org/loading";
    // With nothing to close, the current view is stopped and the key still goes on to the main
    // window.
    f.layout.escape();
    EXPECT_EQ(f.main_view.calls.back(), "stop");
    EXPECT_EQ(f.window.panels[0], orvik::ansi("Готово."));
    EXPECT_EQ(f.window.escapes, std::vector<std::string>{"main"});
}

// The search runs inside run(), so Escape can only be pressed from the while_held callback. The
// tree and the enlarged view are set up as things Escape would otherwise close, and both must be
// left as they are.
TEST(WindowLayout, EscapeDuringASearchStopsItAndDoesNothingElse) {
    layout_fixture f;
    f.layout.toggle_enlarged();
    f.window.tree_slid = true;
    f.window.search_answer = orvik::search_query{"Beta"};
    // Empty until the callback has run, so the later comparison with false also fails if the
    // search never got that far.
    std::optional<bool> running_after_escape;
    f.window.while_held = [&](bool& running) {
        EXPECT_TRUE(f.space.search_running());
        f.layout.escape();
        running_after_escape = running;
    };
    f.space.run("SearchAction");
    EXPECT_EQ(running_after_escape, false);
    EXPECT_FALSE(f.space.search_running());
    EXPECT_TRUE(f.layout.enlarged());
    EXPECT_TRUE(f.window.tree_slid) << "the tree shown over the view stays";
    EXPECT_TRUE(f.window.escapes.empty());
}

// A key that is not taken must leave the focus on row 1. The rows spoil one condition at a time:
// modifier, tab, window and the key itself.
TEST(WindowLayout, ReadingKeysWorkOnTheFeedTabWithNoModifierHeld) {
    struct key_case {
        const char* name;
        char key;
        bool modifier;
        std::size_t tab;
        const char* window;
        bool taken;
        std::size_t focused_row; // after the key, starting from row 1
    };
    const key_case cases[] = {
        {"x goes to the next item", 'x', false, 0, "main", true, 2},
        {"X too", 'X', false, 0, "main", true, 2},
        {"z goes to the previous item", 'z', false, 0, "main", true, 0},
        {"a modifier passes it on", 'x', true, 0, "main", false, 1},
        {"another tab passes it on", 'x', false, 1, "main", false, 1},
        {"another window passes it on", 'x', false, 0, "other", false, 1},
        {"other keys pass on", 'q', false, 0, "main", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layout_fixture f;
        // Gives index 1 a real tab for the row that has another tab active.
        f.tabs->new_tab();
        f.tree.select(f.feed);
        f.list.set_focused(&f.list[1]);
        f.list.select(&f.list[1]);
        f.window.active = c.tab;
        f.window.active_window = c.window;
        EXPECT_EQ(f.layout.reading_key(c.key, c.modifier), c.taken);
        EXPECT_EQ(f.list.focused(), &f.list[c.focused_row]);
    }
}

// The period goes to the next feed in the tree and the comma back to the one before; both report
// the key as taken.
TEST(WindowLayout, CommaAndPeriodWalkTheFeeds) {
    layout_fixture f;
    auto& second = f.add_feed("Second", "http://example.org/2.xml");
    f.tree.select(f.feed);
    EXPECT_TRUE(f.layout.reading_key('.', false));
    EXPECT_EQ(f.tree.selected(), &second);
    EXPECT_TRUE(f.layout.reading_key(',', false));
    EXPECT_EQ(f.tree.selected(), f.feed);
}

// Font heights are negative here, so growing lowers the number: two steps take -13 to -15. Both
// panels move by the same step and keep their difference.
TEST(WindowLayout, PanelsFontGrowsAndShrinksBackToWhereItWas) {
    layout_fixture f;
    f.options().windows_channels_tree_font_height = -13;
    f.options().windows_news_list_font_height = -11;
    f.layout.grow_panels_font(1);
    f.layout.grow_panels_font(1);
    EXPECT_EQ(f.options().windows_channels_tree_font_height, -15);
    EXPECT_EQ(f.options().windows_news_list_font_height, -13);
    f.layout.grow_panels_font(-1);
    f.layout.grow_panels_font(-1);
    EXPECT_EQ(f.options().windows_channels_tree_font_height, -13);
    EXPECT_EQ(f.options().windows_news_list_font_height, -11);
    // Never down to no size at all.
    for (int i = 0; i < 20; ++i)
        f.layout.grow_panels_font(-1);
    // Twenty steps up from -11 would pass zero and reach 9, so the height has to stop at -1.
    EXPECT_EQ(f.options().windows_news_list_font_height, -1);
}

} // namespace
