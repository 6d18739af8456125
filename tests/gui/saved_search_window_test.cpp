// Saved searches in the real window: a query kept from the search dialog under a name
// becomes a node at the end of the tree, counting and listing the items of every feed it
// finds; reading follows in its count; the feed list keeps it; it is edited and deleted
// with the feeds' own keys.

#include "app/main_form.h"
#include "app/saved_search_form.h"
#include "app/search_form.h"
#include "browse/news_row_look.h"
#include "content/ansi.h"
#include "content/file_names.h"
#include "feeds/feed_node.h"
#include "gui_waits.h"
#include "items/item_store.h"
#include "items/search_query.h"
#include "reading/reading_marks.h"
#include "session/session.h"
#include "test_support.h"
#include "window_steps.h"
#include "workspace/tree_looks.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace orvik;

using gui_test::click_node;
using gui_test::wait_for;

namespace {

std::string address(const std::string& name) {
    return "http://127.0.0.1:1/" + name + ".xml";
}

std::string feed_text(const std::string& name) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                       "<title>" +
                       name + "</title><link>http://127.0.0.1:1/</link>";
    for (const char* topic : {"weather", "sports", "weather"})
        text += "<item><title>" + name + " " + topic + " " + std::to_string(text.size()) +
                "</title><link>http://127.0.0.1:1/" + name + std::to_string(text.size()) +
                "</link></item>";
    return text + "</channel></rss>";
}

// Types the name into the saved search dialog once it shows (and, when given, the query
// after clearing it), then presses OK.
void name_search_when_asked(TMainForm& form, const QString& name, const QString& query = {}) {
    gui_test::when_modal_shows(&form, [name, query](QWidget& modal) {
        auto& dialog = dynamic_cast<TSavedSearchForm&>(modal);
        QTest::keyClicks(dialog.NameEdit, name); // the name is selected: typing replaces it
        if (!query.isEmpty()) {
            dialog.QueryEdit->selectAll();
            QTest::keyClick(dialog.QueryEdit, Qt::Key_Delete);
            QTest::keyClicks(dialog.QueryEdit, query);
        }
        QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    });
}

TEST(SavedSearchWindow, ASavedSearchListsWhatItFindsAndItsCountFollowsReading) {
    test_support::temp_dir home;
    ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    const std::string list = home.file("feeds.opml");
    test_support::write_bytes(
        list, "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\"><head/><body>"
              "<outline title=\"one\" type=\"rss\" xmlUrl=\"" +
                  address("one") + "\"/><outline title=\"two\" type=\"rss\" xmlUrl=\"" +
                  address("two") + "\"/></body></opml>");
    std::filesystem::create_directories(home.file("rss"));
    for (const char* name : {"one", "two"})
        test_support::write_bytes(home.file("rss/" + document_file_name(address(name))),
                                  feed_text(name));
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        ASSERT_TRUE(gui_test::show_ready(form));
        platform::tree_view& tree = form.feed_tree();

        // F7, the query typed, "Сохранить как папку...", a name typed, OK.
        gui_test::when_modal_shows(&form, [&form](QWidget& modal) {
            auto& search = dynamic_cast<TSearchForm&>(modal);
            QTest::keyClicks(search.ComboBox1->lineEdit(), "weather");
            name_search_when_asked(form, "Weather");
            QTest::mouseClick(search.SaveButton, Qt::LeftButton);
        });
        QTest::keyClick(form.tree_widget(), Qt::Key_F7);
        ASSERT_TRUE(wait_for([&] { return tree.top_count() == 3; }));
        platform::tree_node* search = tree.top(2);
        EXPECT_EQ(search->text(), "Weather [4/4]");
        EXPECT_EQ(search->image(), 23);
        EXPECT_EQ(form.tab_count(), 1u) << "saved, not run";
        const std::string saved = test_support::read_bytes(list);
        EXPECT_NE(saved.find("orvikSearch=\"weather\""), std::string::npos) << saved;

        click_node(form, *search);
        platform::list_view& rows = form.news_list();
        ASSERT_TRUE(wait_for([&] { return rows.size() == 4; }));
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_NE(rows[i].caption().find("weather"), std::string::npos) << rows[i].caption();
        rows.select(&rows[0]);
        EXPECT_TRUE(wait_for([&] { return search->text() == "Weather [4/3]"; })) << search->text();
        // Read in its own feed: the search's count follows too.
        click_node(form, *tree.top(1));
        ASSERT_TRUE(
            wait_for([&] { return rows.size() == 3 && rows[0].caption().find("two") == 0; }));
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].caption().find("weather") != std::string::npos &&
                rows[i].image() != news_row_image::read) {
                rows.select(&rows[i]);
                break;
            }
        EXPECT_TRUE(wait_for([&] { return search->text() == "Weather [4/2]"; })) << search->text();

        // Ctrl+P edits it as a feed's properties: a query that finds nothing as it stands is
        // kept, marked.
        QApplication::setActiveWindow(&form); // back from the dialogs
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        click_node(form, *search);
        name_search_when_asked(form, "Nothing", "-weather");
        QTest::keyClick(form.tree_widget(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(wait_for([&] { return search->text() == "Nothing"; })) << search->text();
        EXPECT_EQ(search->image(), 24);
        EXPECT_NE(test_support::read_bytes(list).find("orvikSearch=\"-weather\""),
                  std::string::npos);

        // Delete, as for a feed; the feeds' items stay.
        gui_test::when_modal_shows(&form, [](QWidget& modal) {
            auto& box = dynamic_cast<QMessageBox&>(modal);
            EXPECT_EQ(box.checkBox(), nullptr);
            box.button(QMessageBox::Ok)->click();
        });
        QTest::keyClick(form.tree_widget(), Qt::Key_Delete);
        ASSERT_TRUE(wait_for([&] { return tree.top_count() == 2; }));
        EXPECT_EQ(program.kept_items->count(reading_key(*record_of(*tree.top(1))))->total, 3);
        ASSERT_TRUE(program.feed_list.save());
        EXPECT_EQ(test_support::read_bytes(list).find("orvikSearch"), std::string::npos);
        form.close_with_alt_held();
    }
    ::unsetenv("ORVIK_HOME");
}

TEST(SavedSearchWindow, ASavedSearchFromTheListCountsWhatARefreshBrought) {
    std::atomic<int> items{1};
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    server.Get("/news.xml", [&](const httplib::Request&, httplib::Response& response) {
        std::string text = "<rss version=\"2.0\"><channel><title>news</title>";
        for (int i = 1; i <= items; ++i)
            text += "<item><title>weather " + std::to_string(i) + "</title><guid>w" +
                    std::to_string(i) + "</guid></item><item><title>sports " + std::to_string(i) +
                    "</title><guid>s" + std::to_string(i) + "</guid></item>";
        response.set_content(text + "</channel></rss>", "application/rss+xml");
    });
    std::thread serving([&] { server.listen_after_bind(); });
    test_support::temp_dir home;
    ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    const std::string list = home.file("feeds.opml");
    test_support::write_bytes(
        list, "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\"><head/><body>"
              "<outline title=\"news\" type=\"rss\" xmlUrl=\"http://127.0.0.1:" +
                  std::to_string(port) +
                  "/news.xml\"/><outline title=\"Weather\" orvikSearch=\"weather\"/>"
                  "<outline title=\"Broken\" orvikSearch=\"-weather\"/></body></opml>");
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        platform::tree_view& tree = form.feed_tree();
        platform::tree_node* search = tree.top(1);
        EXPECT_EQ(search->text(), "Weather") << "nothing kept yet";
        EXPECT_EQ(search->image(), 23);
        EXPECT_EQ(tree.top(2)->image(), 24) << "kept, marked";
        EXPECT_EQ(tree_node_tip(*tree.top(2)),
                  "Broken\n" + items::query_problem_text(items::query_problem::only_excluded));

        QTest::keyClick(form.tree_widget(), Qt::Key_F5, Qt::ControlModifier);
        EXPECT_TRUE(wait_for([&] { return search->text() == "Weather [1/1]"; })) << search->text();
        items = 3;
        QTest::keyClick(form.tree_widget(), Qt::Key_F5, Qt::ControlModifier);
        EXPECT_TRUE(wait_for([&] { return search->text() == "Weather [3/3]"; })) << search->text();
        EXPECT_EQ(tree.top(2)->text(), "Broken");
        form.close_with_alt_held();
    }
    server.stop();
    serving.join();
    ::unsetenv("ORVIK_HOME");
}

} // namespace
