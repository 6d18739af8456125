// The sync in the real window against a real Tiny Tiny RSS server (tests/support/ttrss): a
// feed subscribed on the server comes into its category's folder by the "Синхронизировать"
// command, a read made in the window reaches the server and an unread made there shows in
// the news list; an item starred in the window (Ctrl+I) is starred on the server and one
// starred there shows its star here; with the server stopped the mark waits, and the next
// start delivers it.

#include "app/main_form.h"
#include "browse/news_row_look.h"
#include "core/settings.h"
#include "feeds/feed_node.h"
#include "gui_waits.h"
#include "platform/qt/qt_text.h"
#include "session/session.h"
#include "sync/sync.h"
#include "sync/ttrss_client.h"
#include "test_support.h"
#include "ttrss_test_server.h"
#include "view/rss2list.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvik;

namespace fs = std::filesystem;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class SyncWindowOnServer : public ::testing::Test {
protected:
    using test_server = test_support::ttrss_test_server;
    static inline const std::filesystem::path& dir = test_server::dir;
    static inline const std::string& address = test_server::address;
    static inline const std::string& feeds_host = test_server::feeds_host;
    static int control(const std::string& command) { return test_server::control(command); }

    static void SetUpTestSuite() { test_server::start(); }
    static void TearDownTestSuite() { test_server::stop(); }
    void SetUp() override {
        test_server::reset_or_skip();
        if (IsSkipped() || HasFatalFailure())
            return;
        // An empty list of the user's own: the sample list would go to the server.
        test_support::write_bytes(home.file("feeds.opml"),
                                  "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>"
                                  "</body></opml>");
    }

    // A feed of `items` articles served on the feeds' host; returns its address.
    static std::string publish(const std::string& name, int items) {
        const std::string host = "http://" + feeds_host;
        std::string rss = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\">"
                          "<channel><title>" +
                          name + "</title><link>" + host + "/</link>";
        for (int i = 0; i < items; ++i)
            rss += "<item><title>" + name + " " + std::to_string(i) + "</title><link>" + host +
                   "/" + name + "/" + std::to_string(i) + "</link><guid>" + name +
                   std::to_string(i) + "</guid><pubDate>Mon, 0" + std::to_string(1 + i) +
                   " Jun 2026 10:00:00 GMT</pubDate></item>";
        std::ofstream(dir / "feeds" / (name + ".xml")) << rss << "</channel></rss>";
        return host + "/" + name + ".xml";
    }
    static std::unique_ptr<sync::ttrss_client> server() {
        auto client = std::make_unique<sync::ttrss_client>(address);
        client->login("admin", "password");
        return client;
    }
    // Subscribed and downloaded by the server; returns the server's id of the feed.
    static std::int64_t subscribe_on_server(const std::string& feed, const char* category) {
        auto client = server();
        std::int64_t category_id = 0;
        if (category) {
            const std::string insert = "runuser -u postgres -- psql -q -X -h '" +
                                       (dir / "pgsock").string() +
                                       "' -U postgres -d ttrss -c \"insert into "
                                       "ttrss_feed_categories (owner_uid, title) values (1, '" +
                                       category + "')\" >/dev/null";
            EXPECT_EQ(std::system(insert.c_str()), 0);
            for (const sync::server_category& each : client->categories())
                if (each.title == category)
                    category_id = each.id;
            EXPECT_NE(category_id, 0) << category;
        }
        EXPECT_EQ(client->subscribe(feed, category_id), 1);
        for (const sync::server_feed& each : client->feeds())
            if (sync::comparable_address(each.address) == sync::comparable_address(feed)) {
                client->update_feed(each.id);
                return each.id;
            }
        ADD_FAILURE() << feed << " is not on the server";
        return 0;
    }
    // Whether each article of the feed is unread on the server, by the item numbers of the
    // links.
    static std::map<int, bool> unread_on_server(std::int64_t feed) {
        std::map<int, bool> out;
        for (const sync::headline& each : server()->headlines(feed, sync::view_mode::all, 0, 0))
            out[std::stoi(each.link.substr(each.link.rfind('/') + 1))] = each.unread;
        return out;
    }
    // The item numbers of the feed's articles starred on the server.
    static std::set<int> starred_on_server(std::int64_t feed) {
        std::set<int> out;
        for (const sync::headline& each : server()->headlines(feed, sync::view_mode::all, 0, 0))
            if (each.marked)
                out.insert(std::stoi(each.link.substr(each.link.rfind('/') + 1)));
        return out;
    }
    static std::int64_t article_id(std::int64_t feed, int item) {
        for (const sync::headline& each : server()->headlines(feed, sync::view_mode::all, 0, 0))
            if (each.link.ends_with("/" + std::to_string(item)))
                return each.id;
        ADD_FAILURE() << "no article " << item;
        return 0;
    }

    // The program as a user starts it, with the account of the test server.
    struct program {
        session core{find_program_dir()};
        std::unique_ptr<TMainForm> form;

        explicit program(bool set_account) {
            if (set_account) {
                proxy_lock_ptr<settings> values(core.core.app_settings);
                values->sync_enabled = true;
                values->sync_server = address;
                values->sync_user = "admin";
                values->sync_password = "password";
            }
            form = std::make_unique<TMainForm>(core, QStringList{});
            form->set_selection_delay(0);
            form->resize(1000, 700);
        }
        ~program() {
            if (form)
                form->close_with_alt_held();
        }
        QString status(int panel) const { return platform::qt::to_qt(form->status_panel(panel)); }
        // The end of the sync under way, as the status bar tells it: "" while it runs.
        QString outcome() const {
            if (status(2).startsWith(text("Синхронизация не удалась")))
                return status(2);
            if (status(1).startsWith(text("Синхронизация: добавлено")))
                return status(1);
            return {};
        }
        void clear_status() {
            form->set_status_panel(1, "");
            form->set_status_panel(2, "");
        }
        // Shows the window: the sync of the start runs; returns its outcome.
        QString show() {
            clear_status();
            form->show();
            return wait_for_outcome();
        }
        QString wait_for_outcome() {
            EXPECT_TRUE(gui_test::wait_for([&] { return !outcome().isEmpty(); }, 60000))
                << "no end of the sync: " << status(1).toStdString();
            return outcome();
        }
        // The command of the feeds menu; returns the sync's outcome.
        QString synchronize() {
            clear_status();
            form->action("SyncAction")->trigger();
            return wait_for_outcome();
        }
        // F5 on the selected feed; the sync after the download ends too.
        QString refresh_selected() {
            clear_status();
            form->action("MTRefreshAction")->trigger();
            return wait_for_outcome();
        }
        platform::tree_node* node(const std::string& caption_start,
                                  platform::tree_node* parent = nullptr) {
            platform::tree_view& tree = form->feed_tree();
            const size_t count = parent ? parent->child_count() : tree.top_count();
            for (size_t i = 0; i < count; ++i) {
                platform::tree_node* each = parent ? parent->child(i) : tree.top(i);
                if (each->text().starts_with(caption_start))
                    return each;
            }
            return nullptr;
        }
        platform::list_item* row(const std::string& title) {
            platform::list_view& list = form->news_list();
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].caption() == title)
                    return &list[i];
            return nullptr;
        }
        // Selects the feed and then the item, as clicks do.
        void read(platform::tree_node* feed, const std::string& title) {
            form->feed_tree().select(feed);
            ASSERT_TRUE(gui_test::wait_for([&] { return row(title) != nullptr; }))
                << "the news list lacks " << title;
            form->news_list().select(row(title));
            ASSERT_TRUE(gui_test::wait_for(
                [&] { return row(title)->image() == news_row_image::read; }, 5000));
        }
    };

    test_support::temp_dir home;
    test_support::scoped_env program_home{"ORVIK_HOME", home.path().c_str()};
};

TEST_F(SyncWindowOnServer, FeedsComeIntoTheirFolderAndReadMarksTravelBothWays) {
    program orvik(true);
    EXPECT_TRUE(orvik.show().startsWith(text("Синхронизация: добавлено каналов 0")));

    // Asked for again while one runs, as at a refresh's end: it runs after that one.
    orvik.clear_status();
    orvik.form->action("SyncAction")->trigger();
    orvik.form->action("SyncAction")->trigger();
    EXPECT_FALSE(orvik.wait_for_outcome().isEmpty());
    orvik.clear_status();
    EXPECT_FALSE(orvik.wait_for_outcome().isEmpty()) << "the second request was dropped";

    // Subscribed on the server: the command brings it into its category's folder.
    const std::int64_t feed = subscribe_on_server(publish("news", 3), "Новости");
    EXPECT_TRUE(orvik.synchronize().startsWith(text("Синхронизация: добавлено каналов 1")))
        << orvik.outcome().toStdString();
    platform::tree_node* folder = orvik.node(platform::qt::from_qt(text("Новости")));
    ASSERT_NE(folder, nullptr) << "no folder of the category";
    platform::tree_node* node = orvik.node("news", folder);
    ASSERT_NE(node, nullptr) << "the feed is not in its category's folder";
    EXPECT_NE(test_support::read_bytes(home.file("feeds.opml")).find(feeds_host + "/news.xml"),
              std::string::npos)
        << "the list is saved with the feed";

    // Downloaded and read in the window: read on the server.
    orvik.form->feed_tree().select(node);
    EXPECT_TRUE(orvik.refresh_selected().startsWith(text("Синхронизация: добавлено")));
    orvik.read(node, "news 1");
    const QString sent = orvik.synchronize();
    EXPECT_TRUE(sent.contains(text("отправлено отметок 1"))) << sent.toStdString();
    EXPECT_EQ(unread_on_server(feed), (std::map<int, bool>{{0, true}, {1, false}, {2, true}}));

    // Unread again on the server: unread in the news list shown, and in the tree's count.
    server()->set_unread({article_id(feed, 1)}, true);
    const QString taken = orvik.synchronize();
    EXPECT_TRUE(taken.contains(text("получено 1"))) << taken.toStdString();
    ASSERT_NE(orvik.row("news 1"), nullptr);
    EXPECT_NE(orvik.row("news 1")->image(), news_row_image::read);
    EXPECT_TRUE(node->text().ends_with("[3/3]")) << node->text();
}

TEST_F(SyncWindowOnServer, StarsTravelBothWays) {
    const std::int64_t feed = subscribe_on_server(publish("starry", 3), nullptr);
    program orvik(true);
    EXPECT_TRUE(orvik.show().startsWith(text("Синхронизация: добавлено каналов 1")));
    platform::tree_node* node = orvik.node("starry");
    ASSERT_NE(node, nullptr);
    orvik.form->feed_tree().select(node);
    EXPECT_TRUE(orvik.refresh_selected().startsWith(text("Синхронизация: добавлено")));

    // Read and starred in the window with Ctrl+I, and the command: both marks reach the
    // server.
    orvik.read(node, "starry 1");
    QTest::keyClick(orvik.form->list_widget(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(image_starred(orvik.row("starry 1")->image()));
    const QString sent = orvik.synchronize();
    EXPECT_TRUE(sent.contains(text("отправлено отметок 2"))) << sent.toStdString();
    EXPECT_EQ(starred_on_server(feed), (std::set<int>{1}));

    // Starred there, unstarred here by a click on its star: each side takes the other's.
    server()->set_marked({article_id(feed, 2)}, true);
    QTreeView& view = *orvik.form->list_widget();
    platform::list_view& rows = orvik.form->news_list();
    int at = 0;
    while (at < static_cast<int>(rows.size()) &&
           &rows[static_cast<size_t>(at)] != orvik.row("starry 1"))
        ++at;
    const QRect place = view.visualRect(view.model()->index(at, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(place.left() + 6, place.center().y()));
    ASSERT_FALSE(image_starred(orvik.row("starry 1")->image()));
    const QString taken = orvik.synchronize();
    EXPECT_TRUE(taken.contains(text("отправлено отметок 1, получено 1"))) << taken.toStdString();
    EXPECT_EQ(starred_on_server(feed), (std::set<int>{2}));
    ASSERT_NE(orvik.row("starry 2"), nullptr);
    EXPECT_TRUE(image_starred(orvik.row("starry 2")->image())) << "the list shows no star";
}

TEST_F(SyncWindowOnServer, AMarkMadeWhileTheServerIsDownArrivesAtTheNextStart) {
    const std::string address_of_feed = publish("later", 3);
    const std::int64_t feed = subscribe_on_server(address_of_feed, nullptr);
    {
        program orvik(true);
        EXPECT_TRUE(orvik.show().startsWith(text("Синхронизация: добавлено каналов 1")));
        platform::tree_node* node = orvik.node("later");
        ASSERT_NE(node, nullptr);
        orvik.form->feed_tree().select(node);
        EXPECT_TRUE(orvik.refresh_selected().startsWith(text("Синхронизация: добавлено")));

        ASSERT_EQ(control("stop"), 0);
        orvik.read(node, "later 2");
        const QString failed = orvik.synchronize();
        EXPECT_EQ(failed, text("Синхронизация не удалась: Не удалось соединиться с сервером."));
        EXPECT_FALSE(orvik.status(1).startsWith(text("Синхронизация")))
            << "the status bar still says the sync runs: " << orvik.status(1).toStdString();
        EXPECT_FALSE(test_support::read_bytes(home.file(sync::queue_file_name)).empty())
            << "the mark is queued";
    }

    test_server::start();
    ASSERT_EQ(test_server::unusable, "");
    program orvik(false); // the account as the last run saved it
    EXPECT_TRUE(orvik.core.values().sync_enabled);
    const QString started = orvik.show();
    EXPECT_TRUE(started.contains(text("отправлено отметок 1"))) << started.toStdString();
    EXPECT_EQ(unread_on_server(feed), (std::map<int, bool>{{0, true}, {1, true}, {2, false}}));
}

} // namespace
