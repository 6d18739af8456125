// The whole window with the real web engine and a server on 127.0.0.1: titles, authors and
// folder names windows-1251 cannot hold show as written in the tree, the news list and the
// page, and still after a restart; a feed that failed says why, also after the restart.

#include "app/main_form.h"
#include "content/ansi.h"
#include "content/entities.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "gui_waits.h"
#include "session/session.h"
#include "test_support.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTreeView>
#include <cstdlib>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvik;

using gui_test::evaluate;
using gui_test::wait_for;

namespace {

// Runs the window twice over one scratch directory and compares what the two runs show. SetUp
// serves one feed from a second thread and writes a list with that feed and a folder holding a
// feed on a closed port. The first run refreshes, checks tree, list and pages, then closes, which
// writes the list. The second run triggers no refresh, so the counts and the failure text it shows
// have to come from what was saved.
class LanguagesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVIK_HOME", home.path().c_str(), 1);
        // Binding comes first because the port number goes into the list below and the thread
        // serves on the socket bound here.
        port = server.bind_to_any_port("127.0.0.1");
        const std::string feed = test_support::read_bytes(
            test_support::data_file("rss20-utf8-titles-beyond-windows1251.xml"));
        // The feed text is captured by value: the handler runs on the server's thread after SetUp
        // has returned and its locals are gone.
        server.Get("/world.xml", [feed](const httplib::Request&, httplib::Response& response) {
            response.set_content(feed, "application/rss+xml");
        });
        // listen_after_bind blocks until stop() is called, so it needs a thread of its own.
        serving = std::thread([this] { server.listen_after_bind(); });
        // Nobody listens on the port after the server's: that feed fails.
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        list = home.file("feeds.opml");
        // The list is written as UTF-8, so the titles arrive as plain characters. Counted from the
        // top with the folder included, the nodes are 0 for the served feed, 1 for the folder and
        // 2 for "Gone".
        test_support::write_bytes(
            list, "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\"><head/><body>"
                  "<outline title=\"Zürich Café — 東京\" type=\"rss\" xmlUrl=\"" +
                      base +
                      "/world.xml\" />"
                      "<outline title=\"Ελληνικά · 東京 😀\" expanded=\"true\">"
                      "<outline title=\"Gone\" type=\"rss\" xmlUrl=\"http://127.0.0.1:" +
                      std::to_string(unused_port()) + "/gone.xml\" /></outline></body></opml>");
        // The author column is switched on here because the test reads authors from column 1 of
        // the news list.
        test_support::write_bytes(home.file("settings.xml"),
                                  "<settings><windows><news_list><columns><author visible=\"true\" "
                                  "/></columns></news_list></windows></settings>");
    }
    void TearDown() override {
        // stop() makes the listening call return, which lets join() finish. Destroying a thread
        // that was not joined would end the whole test program.
        server.stop();
        serving.join();
        ::unsetenv("ORVIK_HOME");
    }
    // A loopback port nothing listens on: bound for a moment, then closed.
    static int unused_port() {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // sin_port stays 0 from the braces, which asks the system to pick a free port; getsockname
        // then reads back the number it chose.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(socket, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(socket);
        return ntohs(address.sin_port);
    }

    test_support::temp_dir home;
    httplib::Server server;
    std::thread serving;
    int port = 0;
    std::string list;
};

// A missing value turns into an empty string, so a wrong index shows up as a failed comparison.
QString shown(const QAbstractItemModel& model, const QModelIndex& index,
              int role = Qt::DisplayRole) {
    return model.data(index, role).toString();
}

TEST_F(LanguagesWindow, TextShowsAsWrittenAndAFailureSaysWhyAlsoAfterARestart) {
    orvik::session program(orvik::find_program_dir());
    QString reason;
    {
        TMainForm form(program, {QString::fromStdString(list)});
        form.resize(1000, 700);
        form.show();
        auto& tree = form.feed_tree();
        platform::tree_node* world = tree.node_at(0);
        platform::tree_node* gone = tree.node_at(2);
        // The first feed is shown once the selection has settled; a refresh that ended
        // before would see the status bar cleared for it afterwards.
        const std::string world_title =
            orvik::decode_entities(orvik::record_of(*world)->title.value());
        ASSERT_TRUE(wait_for([&] { return form.tab_caption(0) == world_title; }));
        form.action("MTRefreshAllFeedsAction")->trigger();
        ASSERT_TRUE(wait_for([&] {
            // A first download brings every item as new.
            return world->image() == tree_image::new_items && gone->image() == tree_image::failed &&
                   form.status_panel(1) == ansi("Готово.");
        })) << world->image()
            << " " << gone->image() << " " << gone->text() << " " << form.status_panel(1) << " | "
            << form.status_panel(2);

        const QAbstractItemModel& tree_model = *form.tree_widget()->model();
        const QModelIndex world_index = tree_model.index(0, 0);
        const QModelIndex folder = tree_model.index(1, 0);
        const QModelIndex gone_index = tree_model.index(0, 0, folder);
        EXPECT_EQ(shown(tree_model, world_index), "Zürich Café — 東京 [6/6]");
        EXPECT_EQ(shown(tree_model, folder), "Ελληνικά · 東京 😀");
        reason = shown(tree_model, gone_index, Qt::ToolTipRole);
        EXPECT_TRUE(reason.startsWith("Gone\n")) << reason.toStdString();
        EXPECT_GT(reason.size(), 6);

        tree.select(world);
        const QAbstractItemModel& rows = *form.list_widget()->model();
        ASSERT_TRUE(wait_for([&] { return rows.rowCount() == 6; }));
        const char* titles[] = {"Zürich Café — 東京", "Grüße aus München", "Καλημέρα κόσμε 🎉",
                                "北京欢迎你",         "Say &#252; for ü",  "Write &#252; for ü"};
        const char* authors[] = {"José Ñúñez", "Jürgen Groß", "Γιώργος", "李小龙", "", ""};
        for (int row = 0; row < 6; ++row) {
            EXPECT_EQ(shown(rows, rows.index(row, 0)), titles[row]) << row;
            EXPECT_EQ(shown(rows, rows.index(row, 1)), authors[row]) << row;
        }
        auto& view = *form.main_view();
        EXPECT_TRUE(wait_for([&] {
            return evaluate(view, "document.body ? document.body.innerText : ''")
                .toString()
                .contains("Καλημέρα κόσμε 🎉");
        }));
        EXPECT_EQ(form.windowTitle(), "Zürich Café — 東京 - Orvik RSS Aggregator");

        // The failed feed's page says why.
        tree.select(gone);
        const QString why = reason.section('\n', 1, 1); // the lines after it say since when
        EXPECT_TRUE(wait_for([&] {
            return evaluate(view, "document.body ? document.body.innerText : ''")
                .toString()
                .contains(why);
        })) << why.toStdString();
        form.close_with_alt_held();
    }

    const std::string saved = test_support::read_bytes(list);
    // A list written in UTF-8 stays in UTF-8.
    EXPECT_NE(saved.find("encoding=\"utf-8\""), std::string::npos);
    EXPECT_NE(saved.find("title=\"Zürich Café — 東京\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("lastFailure=\""), std::string::npos) << saved;

    orvik::session restarted(orvik::find_program_dir());
    TMainForm form(restarted, {QString::fromStdString(list)});
    form.show();
    QApplication::processEvents();
    const QAbstractItemModel& tree_model = *form.tree_widget()->model();
    const QModelIndex folder = tree_model.index(1, 0);
    EXPECT_EQ(shown(tree_model, tree_model.index(0, 0)), "Zürich Café — 東京 [6/6]");
    EXPECT_EQ(shown(tree_model, folder), "Ελληνικά · 東京 😀");
    EXPECT_EQ(shown(tree_model, tree_model.index(0, 0, folder), Qt::ToolTipRole), reason);
    EXPECT_EQ(form.feed_tree().node_at(2)->image(), tree_image::failed);
}

} // namespace
