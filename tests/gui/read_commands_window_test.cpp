// The read marks' commands in the real window: their keys, their menus, the walk to the
// next unread item by key, the filter of the news list; and the feed list on disk within a
// second of a change, with the selected node and closed folders back at the next start.

#include "app/main_form.h"
#include "content/file_names.h"
#include "feeds/feed_node.h"
#include "gui_waits.h"
#include "items/item_store.h"
#include "manage/list_autosave.h"
#include "platform/qt/qt_web_view.h"
#include "reading/reading_marks.h"
#include "session/session.h"
#include "test_support.h"
#include "view/rss2list.h"
#include "window_steps.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <thread>

using namespace orvik;

using gui_test::wait_for;

namespace {

// Each address is used twice for feeds one and two: in the feed list and, through
// document_file_name, as the name of the feed's file in the rss folder. Both uses must agree for
// the program to find the items.
constexpr const char* address_one = "http://127.0.0.1:1/one.xml";
constexpr const char* address_two = "http://127.0.0.1:1/two.xml";
constexpr const char* address_three = "http://127.0.0.1:1/three.xml";

class ReadCommandsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVIK_HOME", home.path().c_str(), 1);
        list = home.file("feeds.opml");
        test_support::write_bytes(
            list,
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\">"
                        "<head/><body><outline title=\"Folder\" expanded=\"true\">"
                        "<outline title=\"one\" type=\"rss\" count=\"3\" xmlUrl=\"") +
                address_one + "\"/><outline title=\"two\" type=\"rss\" count=\"3\" xmlUrl=\"" +
                address_two + "\"/></outline><outline title=\"three\" type=\"rss\" xmlUrl=\"" +
                address_three + "\"/></body></opml>");
        std::filesystem::create_directories(home.file("rss"));
        test_support::write_bytes(home.file("rss/" + document_file_name(address_one)),
                                  gui_test::three_item_feed("one"));
        test_support::write_bytes(home.file("rss/" + document_file_name(address_two)),
                                  gui_test::three_item_feed("two"));
    }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    test_support::temp_dir home;
    std::string list;
};

// Looks at the menu's own actions by object name, which does not depend on the caption's language.
// Submenus are not searched.
bool menu_holds(const QMenu& menu, const QString& name) {
    for (const QAction* each : menu.actions())
        if (each->objectName() == name)
            return true;
    return false;
}

TEST_F(ReadCommandsWindow, KeysAndMenusMarkAndWalkTheUnreadItems) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.set_selection_delay(0);
    form.resize(1000, 700);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto& tree = form.feed_tree();
    platform::tree_node* folder = tree.node_at(0);
    platform::tree_node* one = tree.node_at(1);
    platform::tree_node* two = tree.node_at(2);

    const QMenu* feeds_menu = form.menuBar()->findChild<QMenu*>("FeedsMenu");
    ASSERT_NE(feeds_menu, nullptr);
    for (const char* name : {"MarkFeedReadAction", "MarkFolderReadAction", "MarkAllReadAction",
                             "ShowNextUnreadAction"})
        EXPECT_TRUE(menu_holds(*feeds_menu, name)) << name;

    // Ctrl+J on the folder the window starts with: the first unread row of the folder's list,
    // feed one's first item.
    ASSERT_TRUE(wait_for([&] { return tree.selected() == folder && !form.news_list().empty(); }));
    QTest::keyClick(form.tree_widget(), Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(wait_for([&] { return form.news_list().selected() != nullptr; }));
    EXPECT_EQ(tree.selected(), folder);
    EXPECT_EQ(form.news_list().selected()->caption(), "one story 1");
    EXPECT_TRUE(wait_for([&] { return one->text() == "one [3/2]"; })) << one->text();

    // Feed one read by its key; the next unread item is then in feed two.
    tree.select(one);
    ASSERT_TRUE(wait_for([&] { return form.news_list().size() == 3; }));
    QTest::keyClick(form.tree_widget(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(one->text(), "one [3]");
    QTest::keyClick(form.list_widget(), Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(wait_for([&] { return tree.selected() == two; }));
    EXPECT_EQ(two->text(), "two [3/2]");

    // Only unread: the item just read stays until the list is filled again.
    form.action("ShowOnlyUnreadAction")->trigger();
    EXPECT_EQ(form.news_list().size(), 2u);
    form.news_list().select(&form.news_list()[1]);
    form.action("MarkItemUnreadAction")->trigger();
    EXPECT_EQ(two->text(), "two [3/2]");

    form.action("MarkAllReadAction")->trigger();
    EXPECT_EQ(folder->text(), "Folder [6]");
    // Only the unread shown: the open list is empty at once; all shown, every row is drawn
    // read.
    EXPECT_EQ(form.list_widget()->model()->rowCount(), 0);
    form.action("ShowOnlyUnreadAction")->trigger();
    const QAbstractItemModel& rows = *form.list_widget()->model();
    ASSERT_EQ(rows.rowCount(), 3);
    for (int row = 0; row < rows.rowCount(); ++row) {
        EXPECT_EQ(form.news_list()[static_cast<std::size_t>(row)].image(), 1) << row;
        EXPECT_FALSE(rows.index(row, 0).data(Qt::FontRole).value<QFont>().bold()) << row;
    }
    QTest::keyClick(form.tree_widget(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(tree.selected(), two) << "nothing unread: nothing moves";
}

TEST_F(ReadCommandsWindow, ItemsAreStarredByKeyAndByAClickOnTheirImage) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.set_selection_delay(0);
    form.resize(1000, 700);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto& tree = form.feed_tree();
    platform::tree_node* one = tree.node_at(1);
    tree.select(one);
    platform::list_view& rows = form.news_list();
    ASSERT_TRUE(wait_for([&] { return rows.size() == 3; }));
    const QAbstractItemModel& model = *form.list_widget()->model();
    const std::string key = reading_key(*record_of(*one));
    const auto starred = [&](int n) {
        return program.kept_items->starred(
            key, identity_key("http://127.0.0.1:1/one" + std::to_string(n)));
    };

    // Ctrl+I on the first row; it is read once selected, and keeps its star.
    rows.select(&rows[0]);
    QTest::keyClick(form.list_widget(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(starred(1));
    EXPECT_EQ(rows[0].image(), news_row_image::read_starred);

    // A click on the third row's image stars it and leaves the selection alone; the row
    // stays unread and bold.
    QTreeView& view = *form.list_widget();
    const QRect third = view.visualRect(model.index(2, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(third.left() + 6, third.center().y()));
    EXPECT_TRUE(starred(3));
    EXPECT_EQ(rows.selected(), &rows[0]);
    EXPECT_EQ(rows[2].image(), news_row_image::unread_starred);
    EXPECT_TRUE(model.index(2, 0).data(Qt::FontRole).value<QFont>().bold());
    // A click on the caption selects as ever.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(third.left() + 60, third.center().y()));
    EXPECT_EQ(rows.selected(), &rows[2]);

    // Both selected: a click on one's image takes both stars.
    rows[0].set_selected(true);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(third.left() + 6, third.center().y()));
    EXPECT_FALSE(starred(1));
    EXPECT_FALSE(starred(3));
    EXPECT_EQ(rows[0].image(), news_row_image::read);

    // The page's menu stars the item it shows, the selected one.
    rows.select(&rows[1]);
    std::unique_ptr<QMenu> menu(form.main_view()->make_context_menu());
    QAction* star = nullptr;
    for (QAction* entry : menu->actions())
        if (entry->objectName() == "ToggleStarAction")
            star = entry;
    ASSERT_NE(star, nullptr);
    star->trigger();
    EXPECT_TRUE(starred(2));
    EXPECT_FALSE(starred(1));
}

TEST_F(ReadCommandsWindow, TheListIsOnDiskWithinASecondAndItsStateComesBack) {
    // The list as SetUp wrote it. Any save by the program is seen as a difference from these
    // bytes.
    const std::string before = test_support::read_bytes(list);
    {
        // The first program lives only in this block, and the files are checked inside it, so a
        // save made at its end cannot pass for the timed one. It is gone before the second start
        // below reads them.
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        form.set_selection_delay(0);
        form.show();
        auto& tree = form.feed_tree();
        // A feed outside the folder: a node inside would open the folder to be seen.
        tree.select(tree.node_at(3));
        // The folder closed as the tree's arrow closes it.
        form.tree_widget()->collapse(form.tree_widget()->model()->index(0, 0));
        ASSERT_FALSE(tree.node_at(0)->expanded());
        // The limit of 1500 ms leaves half a second of slack over the second that is promised.
        EXPECT_TRUE(wait_for([&] { return test_support::read_bytes(list) != before; }, 1500))
            << "saved without closing";
        // The closed folder is kept in the feed list itself, while the place in the tree has a
        // file of its own, so each is waited for separately.
        EXPECT_NE(test_support::read_bytes(list).find("expanded=\"false\""), std::string::npos);
        EXPECT_TRUE(wait_for(
            [&] { return std::filesystem::exists(home.file(tree_place_file_name)); }, 1500));
    }
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    auto& tree = form.feed_tree();
    EXPECT_FALSE(tree.node_at(0)->expanded());
    // Index 3 still means feed three: the two feeds inside the closed folder are counted too.
    EXPECT_EQ(tree.selected(), tree.node_at(3));
}

TEST_F(ReadCommandsWindow, ARefreshWithNewItemsEndsWithOneNoticeWhileTheWindowIsInactive) {
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    server.Get(R"(/(\w+)\.xml)", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(gui_test::three_item_feed(request.matches[1]), "application/rss+xml");
    });
    std::thread serving([&] { server.listen_after_bind(); });
    const auto address = [&](const char* name) {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + name + ".xml";
    };
    test_support::write_bytes(
        list, "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\"><head/><body>"
              "<outline title=\"first\" type=\"rss\" xmlUrl=\"" +
                  address("first") + "\"/><outline title=\"second\" type=\"rss\" xmlUrl=\"" +
                  address("second") + "\"/></body></opml>");
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        form.show();
        // The reader is in another window.
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        ASSERT_TRUE(wait_for([&] { return !form.window_active(); }));
        form.action("MTRefreshAllFeedsAction")->trigger();
        ASSERT_TRUE(wait_for([&] { return !form.last_notice().isEmpty(); }));
        EXPECT_EQ(form.last_notice(), QString::fromUtf8("Новые записи: 6\nв 2 каналах: first (3), "
                                                        "second (3)"));
        form.close_with_alt_held();
    }
    server.stop();
    serving.join();
}

} // namespace
