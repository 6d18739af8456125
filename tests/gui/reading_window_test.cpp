// The whole reading window with the real web engine: feeds downloaded from a server on
// 127.0.0.1, shown, walked, their links followed, and the window closed.

#include "app/main_form.h"
#include "browse/feed_viewer.h"
#include "browse/page_tabs.h"
#include "content/file_names.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "gui_waits.h"
#include "net/refresh_control.h"
#include "session/session.h"
#include "test_support.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace orvik;

using gui_test::evaluate;
using gui_test::wait_for;

namespace {

// A feed with `items` items, each with a long body so that the page scrolls.
std::string feed_text(const std::string& name, int items, int port) {
    // The port goes into the links, so that a story opened from the page is fetched from the
    // test's own server.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                       "<title>Feed " +
                       name + "</title><link>http://127.0.0.1:" + std::to_string(port) +
                       "/</link><description>About " + name + "</description>";
    for (int i = 1; i <= items; ++i) {
        std::string body;
        // The markup is escaped so that it reaches the program as the item's text and not as
        // elements of the feed. Forty paragraphs per story put the second story well below the top
        // of the window, which the scroll check needs.
        for (int line = 0; line < 40; ++line)
            body += "&lt;p&gt;Line " + std::to_string(line) + " of story " + std::to_string(i) +
                    "&lt;/p&gt;";
        // The link has the form "/beta/story1.html", which the fixture's second route answers. The
        // day is a 0 followed by the item's number, so the dates hold for up to nine items.
        text += "<item><title>" + name + " story " + std::to_string(i) +
                "</title><link>http://127.0.0.1:" + std::to_string(port) + "/" + name + "/story" +
                std::to_string(i) + ".html</link><description>" + body +
                "</description><pubDate>Mon, 0" + std::to_string(i) +
                " Dec 2025 10:00:00 GMT</pubDate></item>";
    }
    return text + "</channel></rss>";
}

// Runs a local server for feeds and story pages, and writes a feed list that points at it. The
// server runs on its own thread while the window under test uses the main one.
class ReadingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVIK_HOME", home.path().c_str(), 1);
        // The port must be known first: the feed handler, address() and the list all use it. It
        // does not change after the serving thread starts, so the handler can read it there
        // without a lock.
        port = server.bind_to_any_port("127.0.0.1");
        server.Get(
            R"(/(\w+)\.xml)", [this](const httplib::Request& request, httplib::Response& response) {
                response.set_content(feed_text(request.matches[1], 3, port), "application/rss+xml");
            });
        server.Get(R"(/(\w+)/(\w+)\.html)", [](const httplib::Request& request,
                                               httplib::Response& response) {
            // The page's text is the story's name alone, so "/beta/story1.html" shows "story1" and
            // a tab's content tells which link it followed.
            response.set_content(
                "<html><body>" + std::string(request.matches[2]) + "</body></html>", "text/html");
        });
        serving = std::thread([this] { server.listen_after_bind(); });
        std::string outlines;
        // The order here gives the node indexes the test uses: alpha is 0, beta 1 and gamma 2.
        for (const char* name : {"alpha", "beta", "gamma"})
            outlines += std::string("<outline title=\"") + name + "\" type=\"rss\" xmlUrl=\"" +
                        address(name) + "\" />";
        list = home.file("feeds.opml");
        test_support::write_bytes(list, "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml "
                                        "version=\"1.0\"><head/><body>" +
                                            outlines + "</body></opml>");
    }
    void TearDown() override {
        // The server has to stop before the join, since the thread stays in listen_after_bind
        // until then. A thread still joinable at its destruction would end the whole test program.
        server.stop();
        serving.join();
        ::unsetenv("ORVIK_HOME");
    }
    // The tests also derive page file names from this address, so it has to be exactly the text
    // written into the list.
    std::string address(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + name + ".xml";
    }

    test_support::temp_dir home;
    httplib::Server server;
    std::thread serving;
    int port = 0;
    std::string list;
};

// The window hands out its views through the platform interface, but running a script needs the Qt
// class. The view must exist and be a qt_web_view.
platform::qt::qt_web_view& qt_view(platform::web_view* view) {
    return *dynamic_cast<platform::qt::qt_web_view*>(view);
}

TEST_F(ReadingWindow, DownloadsShowsWalksFollowsLinksAndSavesOnClose) {
    const std::string before = test_support::read_bytes(list);
    orvik::session program(orvik::find_program_dir());
    {
        // The window is closed and destroyed at the end of this block, before the checks of the
        // saved files. The session is declared outside and so outlives it.
        TMainForm form(program, {QString::fromStdString(list)});
        form.resize(1000, 700);
        form.show();
        auto& tree = form.feed_tree();
        std::vector<platform::tree_node*> feeds{tree.node_at(0), tree.node_at(1), tree.node_at(2)};

        // Refresh all: every node ends with new items.
        form.action("MTRefreshAllFeedsAction")->trigger();
        // The downloads end in any order, so the wait is for all three nodes together. Going on
        // after the first would select a feed that may have no items yet.
        ASSERT_TRUE(wait_for([&] {
            return std::all_of(feeds.begin(), feeds.end(), [](platform::tree_node* node) {
                return node->image() == orvik::tree_image::new_items;
            });
        }));
        EXPECT_TRUE(wait_for([&] { return test_support::read_bytes(list) != before; }))
            << "what the run learnt is saved when it ends, not only at close";

        // Select the second feed: its items are in the page and in the list.
        tree.select(feeds[1]);
        auto& main_view = *form.main_view();
        const std::string page = program.paths().pages_dir() + page_file_name(address("beta"));
        // The address alone is not enough, because it can change before the new document is
        // filled. "beta story 3" is the last item, so its presence means the items have arrived.
        // The script allows for a document without a body, as there is during a load.
        ASSERT_TRUE(wait_for([&] {
            return main_view.location().find(page_file_name(address("beta"))) !=
                       std::string::npos &&
                   evaluate(main_view, "document.body ? document.body.innerText : ''")
                       .toString()
                       .contains("beta story 3");
        }));
        const QString text = evaluate(main_view, "document.body.innerText").toString();
        for (const char* title : {"Feed beta", "beta story 1", "beta story 2", "beta story 3"})
            EXPECT_TRUE(text.contains(title)) << title;
        auto& list_rows = form.news_list();
        ASSERT_EQ(list_rows.size(), 3u);
        EXPECT_EQ(list_rows[1].caption(), "beta story 2");
        // The title uses the name from the feed list, "beta", and not the channel's own title,
        // "Feed beta".
        EXPECT_EQ(form.windowTitle().toStdString(), "beta - Orvik RSS Aggregator");

        // The second item: the view scrolls to its anchor without loading anything.
        list_rows.select(&list_rows[1]);
        // The number sign is part of the anchor's name in the page. A missing anchor gives -9999,
        // which is far outside the 40 pixels allowed below, so it can't pass for an anchor at the
        // top.
        const QString anchor_top =
            "(function(){var a=document.getElementsByName('#item2')[0];"
            "return a ? Math.round(a.getBoundingClientRect().top) : -9999;})()";
        EXPECT_TRUE(wait_for([&] {
            return std::abs(evaluate(main_view, anchor_top).toInt()) < 40;
        })) << evaluate(main_view, anchor_top).toInt();
        // Shows that the page really moved, and that the anchor was not near the top from the
        // start.
        EXPECT_GT(evaluate(main_view, "window.scrollY").toInt(), 0);
        EXPECT_EQ(list_rows[1].image(), 1);

        // A link clicked in the feed page while the mouse is over it opens a background tab.
        form.tabs().FocusPage(main_view);
        // The link is found by its address, so the script does not depend on where it stands in
        // the page or on its caption.
        evaluate(main_view, "Array.from(document.links).find(function(l){"
                            "return l.href.indexOf('/beta/story1.html')>0;}).click()");
        ASSERT_TRUE(wait_for([&] { return form.tab_count() == 2; }));
        // The click must leave the reader in place: tab 0 stays active, and the feed page is still
        // loaded there instead of the story.
        EXPECT_EQ(form.active_tab(), 0u);
        EXPECT_NE(main_view.location().find(page_file_name(address("beta"))), std::string::npos);
        auto& link_tab = qt_view(form.tab_view(1));
        EXPECT_TRUE(wait_for([&] {
            return evaluate(link_tab, "document.body ? document.body.innerText : ''")
                .toString()
                .contains("story1");
        }));

        // A "feed://" link of a search-style page selects that feed.
        const std::string search_page = "<html><body><a id=\"f\" href=\"feed://" +
                                        std::to_string(feeds[2]->handle()) +
                                        "\">gamma</a></body></html>";
        form.tabs().ShowHtmlInTab(search_page, "search", true);
        auto& search_tab = qt_view(form.tab_view(2));
        // The page loads after the call returns, so the script waits for the link to exist. A
        // click on a missing element would only raise a script error.
        ASSERT_TRUE(wait_for([&] {
            return evaluate(search_tab, "document.getElementById('f') !== null").toBool();
        }));
        evaluate(search_tab, "document.getElementById('f').click()");
        // The link carries gamma's node handle, so following it has to move the selection from
        // beta to gamma.
        ASSERT_TRUE(wait_for([&] { return tree.selected() == feeds[2]; }));
        EXPECT_TRUE(wait_for([&] { return form.active_tab() == 0; })) << "the feed tab shows it";

        form.close_with_alt_held();
    }
    EXPECT_NE(test_support::read_bytes(list), before) << "the list was saved";
    EXPECT_TRUE(std::filesystem::exists(home.file("settings.xml")));
}

} // namespace

namespace {

// A home with no server and no feed list, for tests that need only the window's own controls.
class WindowControls : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("ORVIK_HOME", home.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }
    test_support::temp_dir home;
};

TEST_F(WindowControls, TheTabStripAndTheNavigationBarFollowTheTabs) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    form.resize(900, 600);
    form.show();
    QTabBar* strip = form.page_control()->tabBar();

    form.action("NewTabAction")->trigger();
    form.action("NewTabAction")->trigger();
    // Tab 0 is there from the start, and the two commands add tabs 1 and 2.
    ASSERT_EQ(form.tab_count(), 3u);
    EXPECT_EQ(form.active_tab(), 0u) << "new tabs open in the background";
    EXPECT_FALSE(form.navigation_bar_visible());

    // The user picks tab 2: the navigation bar comes with it.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
    EXPECT_EQ(form.active_tab(), 2u);
    EXPECT_TRUE(form.navigation_bar_visible());

    // A middle click closes a tab, never tab 0.
    QTest::mouseClick(strip, Qt::MiddleButton, {}, strip->tabRect(0).center());
    EXPECT_EQ(form.tab_count(), 3u);
    // Tab 2 is the active one here, so closing it also has to choose a new active tab.
    QTest::mouseClick(strip, Qt::MiddleButton, {}, strip->tabRect(2).center());
    EXPECT_EQ(form.tab_count(), 2u);
    EXPECT_EQ(form.active_tab(), 1u) << "the last tab closed: the one before it";

    form.action("CloseAllPagesAction")->trigger();
    // Closing all still leaves tab 0, the same tab the middle click could not close, and with it
    // the navigation bar goes.
    EXPECT_EQ(form.tab_count(), 1u);
    EXPECT_FALSE(form.navigation_bar_visible());
    // With no feed selected the title is the program's name alone, without a feed's name and a
    // dash before it.
    EXPECT_EQ(form.windowTitle().toStdString(), "Orvik RSS Aggregator");
}

TEST_F(WindowControls, StatusPanelsTakeTheirShareOfTheBar) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    form.resize(1000, 600);
    form.show();
    QApplication::processEvents();
    auto* bar = form.statusBar();
    const auto panels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_GE(panels.size(), 2);
    // Of the bar less its margins and size grip.
    EXPECT_NEAR(panels[0]->width(), bar->width() * 0.45, bar->width() * 0.02);
    EXPECT_NEAR(panels[1]->width(), bar->width() * 0.35, bar->width() * 0.02);
    EXPECT_LT(panels[0]->width(), bar->width() * 0.45);
}

} // namespace
