// A saved link through the real program: an item's link saved from the news list, the
// links window opened, the page downloaded from a server on 127.0.0.1, and the stored copy
// opened in a tab once the server is gone.

#include "app/links_form.h"
#include "app/main_form.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "gui_waits.h"
#include "links/saved_links.h"
#include "session/session.h"
#include "test_support.h"

#include <QAction>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <thread>

using namespace orvik;

namespace {

// Follows a saved link from a feed item to a stored page that opens without its server, and checks
// that Ctrl+S in the links window writes the links. The server here offers a feed with one item
// and the page that item points to, from a thread that lives as long as the object. The first test
// destroys it between download and opening, so the text in the new tab can't have come over the
// network.
struct story_server {
    httplib::Server server;
    std::thread serving;
    // Must stay below server, since members are initialised in order of declaration and this one
    // calls into it. The port is thus known before the constructor body runs.
    int port = server.bind_to_any_port("127.0.0.1");

    story_server() {
        // The handler keeps this and builds the addresses at each request, so the object has to
        // stay where it was created while it serves.
        server.Get("/news.xml", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\">"
                                 "<channel><title>Local news</title><link>" +
                                     url("/") + "</link><item><title>Kept story</title><link>" +
                                     url("/story.html") + "</link></item></channel></rss>",
                                 "application/rss+xml");
        });
        server.Get("/story.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>Kept story</title></head>"
                                 "<body><p>Read without a network</p></body></html>",
                                 "text/html");
        });
        serving = std::thread([this] { server.listen_after_bind(); });
    }
    // The thread is joined before the members go, as it is still using server until stop() has
    // taken effect.
    ~story_server() {
        server.stop();
        serving.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

TEST(LinksEndToEnd, ASavedItemDownloadedOnlineOpensWithTheServerGone) {
    test_support::temp_dir home;
    ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    // Held by pointer so that the test can end the server in the middle of its run.
    auto server = std::make_unique<story_server>();
    const std::string story = server->url("/story.html");
    const std::string list = home.file("feeds.opml");
    test_support::write_bytes(list, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<opml "
                                    "version=\"1.0\"><head/><body><outline title=\"Local news\" "
                                    "type=\"rss\" xmlUrl=\"" +
                                        server->url("/news.xml") + "\"/></body></opml>\n");
    {
        // The form and the session leave this block before the variable is unset and the scratch
        // directory is removed.
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        form.show();
        platform::tree_node* feed = form.feed_tree().first();
        ASSERT_NE(feed, nullptr);
        form.feed_tree().select(feed);
        form.action("MTRefreshAction")->trigger();
        // The feed has a single item, so one row means the refresh has delivered it. On a timeout
        // the feed's status is printed.
        ASSERT_TRUE(gui_test::wait_for([&] { return form.news_list().size() == 1; }))
            << record_of(*feed)->status;

        // The item is selected first because the save command is given no argument and works from
        // the selection.
        form.news_list().select(&form.news_list()[0]);
        form.action("SaveLinkAction")->trigger();
        form.action("ShowSavedLinksAction")->trigger();
        TLinksForm* window = form.links_form();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // The links appear in a window of their own, not in a panel inside the main one.
        EXPECT_TRUE(window->isWindow());
        ASSERT_EQ(form.links_tree().size(), 1u);
        platform::tree_node* link = form.links_tree().first();
        EXPECT_EQ(link->text(), "Kept story");
        // The file is read while the program is still running, so the save can't be one made at
        // closing.
        EXPECT_NE(test_support::read_bytes(home.file("links.opml")).find(story), std::string::npos)
            << "saved as soon as it changed";

        form.links_tree().select(link);
        form.action("DownloadSavedLinkAction")->trigger();
        // A downloaded link gets the same picture as a feed with new items, which serves here as
        // the sign of success.
        ASSERT_TRUE(gui_test::wait_for([&] { return link->image() == tree_image::new_items; }))
            << record_of(*link)->status;

        server.reset();
        // The count before the command is also the index of the tab it adds: with one tab open,
        // the new one is tab 1.
        const std::size_t tabs = form.tab_count();
        form.action("ShowSavedFileAction")->trigger();
        ASSERT_EQ(form.tab_count(), tabs + 1);
        // evaluate needs the real engine's view, and the cast gives null for a tab of another
        // kind.
        auto* page = dynamic_cast<platform::qt::qt_web_view*>(form.tab_view(tabs));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(gui_test::wait_for([&] {
            return gui_test::evaluate(*page, "document.body ? document.body.innerText : ''")
                .toString()
                .contains("Read without a network");
        })) << page->url().toString().toStdString();
        form.close_with_alt_held();
    }
    ::unsetenv("ORVIK_HOME");
}

TEST(LinksEndToEnd, CtrlSInTheLinksWindowSavesTheLinks) {
    test_support::temp_dir home;
    ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {});
        form.show();
        form.action("ShowSavedLinksAction")->trigger();
        TLinksForm* window = form.links_form();
        ASSERT_NE(window, nullptr);
        // Qt delivers a shortcut to the active window, so the key press has to wait until this one
        // is active.
        window->activateWindow();
        ASSERT_TRUE(gui_test::wait_for([&] { return window->isActiveWindow(); }));
        // No link was added, so the list is marked as changed by hand. The cleared mark and the
        // new file together show that the key led to a save.
        program.link_list.set_modified();
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(program.link_list.modified());
        EXPECT_TRUE(std::filesystem::exists(home.file("links.opml")));
        form.close_with_alt_held();
    }
    ::unsetenv("ORVIK_HOME");
}

} // namespace
