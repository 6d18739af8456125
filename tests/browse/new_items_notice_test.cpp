// The desktop notice of a refresh run: its words, and that a run gives one notice at most,
// only while the window is not active and only when the setting wants it.

#include "browse/new_items_notice.h"
#include "browse_fixture.h"
#include "net/download_events.h"

#include <gtest/gtest.h>

using namespace orvik;

using browse_test::reading_fixture;

// Checks the desktop notice twice over: first the wording, by feeding arrivals straight into
// new_items_notice, then the moment it appears, by sending download events through the program.
// add() gathers titles and counts, take() turns them into title and body and leaves the notice
// empty for the next run. In the second test the events object plays the part of the download
// workers: items_arrived() collects and run_finished() decides whether the window gets a notice.
// The state shared between runs is what has been gathered so far, so the order of these calls
// matters.
TEST(NewItemsNotice, NamesTheCountAndTheFeeds) {
    struct notice_case {
        const char* what;
        std::vector<std::pair<std::string, int>> arrivals;
        std::string title, body; // UTF-8 here, windows-1251 in the notice
    };
    const std::vector<notice_case> cases = {
        {"one feed", {{"One", 3}}, "Новые записи: 3", "в 1 канале: One (3)"},
        {"two feeds", {{"One", 3}, {"Two", 2}}, "Новые записи: 5", "в 2 каналах: One (3), Two (2)"},
        {"a feed twice in a run",
         {{"One", 3}, {"Two", 1}, {"One", 2}},
         "Новые записи: 6",
         "в 2 каналах: One (5), Two (1)"},
        {"nothing new is no arrival",
         {{"One", 0}, {"Two", 4}},
         "Новые записи: 4",
         "в 1 канале: Two (4)"},
        {"more feeds than are named",
         {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}, {"F", 1}, {"G", 1}},
         "Новые записи: 7",
         "в 7 каналах: A (1), B (1), C (1), D (1), E (1) и ещё 2"},
    };
    // Counts of one title are summed and the title keeps its first place: One 3, Two 1, One 2
    // gives "One (5), Two (1)" and a total of 6. Only five feeds are named, so seven feeds end in
    // "и ещё 2", while the total still covers all seven.
    for (const notice_case& c : cases) {
        new_items_notice notice;
        for (const auto& [title, count] : c.arrivals)
            notice.add(title, count);
        ASSERT_FALSE(notice.empty()) << c.what;
        const new_items_notice::text made = notice.take();
        EXPECT_EQ(made.title, ansi(c.title)) << c.what;
        EXPECT_EQ(made.body, ansi(c.body)) << c.what;
        EXPECT_TRUE(notice.empty()) << c.what << ": the next run starts afresh";
    }
    new_items_notice many;
    for (int i = 0; i < 21; ++i)
        many.add("F" + std::to_string(i), 1);
    // Russian takes the singular after 21, so the word form depends on more than "one or many".
    // The rfind from position 0 tests the beginning of the body only, which leaves the list of
    // names out of this check.
    EXPECT_EQ(many.take().body.rfind(ansi("в 21 канале:"), 0), 0u);
}

TEST(NewItemsNotice, OneNoticePerRunWhileTheWindowIsNotActive) {
    reading_fixture f;
    auto& one = f.add_feed("One &amp; more", "http://example.org/one.xml");
    auto& two = f.add_feed("Two", "http://example.org/two.xml");
    f.options().notifications_enabled = true;
    // The workspace's own, as the workers reach it.
    ASSERT_NE(f.program.downloads->events, nullptr);
    download_events& downloads = *f.program.downloads->events;

    // The notice depends on which window is active, so the test moves away from the main one
    // before the run ends.
    f.window.active_window = "other";
    // Downloads end in any order; the notice names the feeds as the tree lists them.
    downloads.items_arrived(two, 2);
    downloads.items_arrived(one, 3);
    downloads.run_finished();
    ASSERT_EQ(f.window.notices.size(), 1u);
    EXPECT_EQ(f.window.notices[0], ansi("Новые записи: 5 | в 2 каналах: One & more (3), Two (2)"));

    downloads.run_finished();
    EXPECT_EQ(f.window.notices.size(), 1u) << "a run without new items says nothing";

    // A run that ends while the main window is active shows nothing but still uses up its
    // arrivals: the next notice speaks of 1 new item in Two, not of 2 in two feeds.
    f.window.active_window = "main";
    downloads.items_arrived(one, 1);
    downloads.run_finished();
    EXPECT_EQ(f.window.notices.size(), 1u) << "the reader is looking at the window";
    f.window.active_window = "other";
    downloads.items_arrived(two, 1);
    downloads.run_finished();
    EXPECT_EQ(f.window.notices.back(), ansi("Новые записи: 1 | в 1 канале: Two (1)"))
        << "what an earlier run brought is not told again";

    f.options().notifications_enabled = false;
    downloads.items_arrived(one, 1);
    downloads.run_finished();
    EXPECT_EQ(f.window.notices.size(), 2u) << "turned off in the options";
}
