// The starred items' node in the real window: made at the top of the tree by the first
// star, counting every starred item and its unread ones, listing them when clicked; and the
// delete question's choice whether a feed's starred items outlive it.

#include "app/main_form.h"
#include "content/ansi.h"
#include "content/file_names.h"
#include "feeds/feed_node.h"
#include "gui_waits.h"
#include "items/item_store.h"
#include "reading/reading_marks.h"
#include "session/session.h"
#include "test_support.h"
#include "view/item_views.h"
#include "window_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace orvik;

using gui_test::click_node;
using gui_test::click_row_image;
using gui_test::three_item_feed;
using gui_test::wait_for;

namespace {

constexpr const char* address_one = "http://127.0.0.1:1/one.xml";
constexpr const char* address_two = "http://127.0.0.1:1/two.xml";

class StarredViewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVIK_HOME", home.path().c_str(), 1);
        list = home.file("feeds.opml");
        test_support::write_bytes(
            list, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\">"
                              "<head/><body><outline title=\"one\" type=\"rss\" xmlUrl=\"") +
                      address_one + "\"/><outline title=\"two\" type=\"rss\" xmlUrl=\"" +
                      address_two + "\"/></body></opml>");
        std::filesystem::create_directories(home.file("rss"));
        test_support::write_bytes(home.file("rss/" + document_file_name(address_one)),
                                  three_item_feed("one"));
        test_support::write_bytes(home.file("rss/" + document_file_name(address_two)),
                                  three_item_feed("two"));
    }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    test_support::temp_dir home;
    std::string list;
};

std::vector<std::string> captions(platform::list_view& rows) {
    std::vector<std::string> all;
    for (std::size_t i = 0; i < rows.size(); ++i)
        all.push_back(rows[i].caption());
    std::sort(all.begin(), all.end());
    return all;
}

TEST_F(StarredViewWindow, AStarredItemIsCountedAtTheTopAndListedThere) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    ASSERT_TRUE(gui_test::show_ready(form));
    platform::tree_view& tree = form.feed_tree();
    EXPECT_EQ(starred_node(tree), nullptr) << "nothing starred yet";
    platform::tree_node* two = tree.top(1);
    click_node(form, *two);
    platform::list_view& rows = form.news_list();
    ASSERT_TRUE(wait_for([&] { return rows.size() == 3 && rows[0].caption() == "two story 1"; }));

    // A click on the second row's image stars it; it stays unread.
    click_row_image(form, 1);
    platform::tree_node* starred = starred_node(tree);
    ASSERT_NE(starred, nullptr);
    EXPECT_EQ(tree.top(0), starred);
    EXPECT_EQ(starred->text(), ansi("Помеченные [1/1]"));
    EXPECT_EQ(starred->image(), 22);
    // The list still answers for the feed it shows, one place lower now.
    rows.select(&rows[2]);
    QTest::keyClick(form.list_widget(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(starred->text(), ansi("Помеченные [2/1]")) << "read once selected";

    click_node(form, *starred);
    ASSERT_TRUE(wait_for([&] { return rows.size() == 2; }));
    EXPECT_EQ(captions(rows), (std::vector<std::string>{"two story 2", "two story 3"}));
    // Read there: the count follows, and so does the feed's.
    const std::size_t unread_row = rows[0].caption() == "two story 2" ? 0 : 1;
    rows.select(&rows[unread_row]);
    EXPECT_TRUE(wait_for([&] { return starred->text() == ansi("Помеченные [2]"); }))
        << starred->text();
    EXPECT_EQ(record_of(*tree.top(2))->unread, 1);
    // Taken away in the view itself.
    rows.select(&rows[0]);
    QTest::keyClick(form.list_widget(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(starred->text(), ansi("Помеченные [1]"));
    // The node is the program's: the feed list does not keep it.
    ASSERT_TRUE(program.feed_list.save());
    EXPECT_EQ(test_support::read_bytes(list).find("Помеченные"), std::string::npos);
    form.close_with_alt_held();
}

// Deletes the selected feed with Delete in the tree, leaving the question's check box as
// `keep` says.
void delete_selected_feed(TMainForm& form, bool keep, QString& question, bool& offered) {
    gui_test::when_modal_shows(&form, [&, keep](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (!box)
            return;
        question = box->text();
        offered = box->checkBox() != nullptr;
        if (offered && box->checkBox()->isChecked() != keep)
            QTest::mouseClick(box->checkBox(), Qt::LeftButton, {},
                              QPoint(8, box->checkBox()->height() / 2));
        box->button(QMessageBox::Ok)->click();
    });
    QTest::keyClick(form.tree_widget(), Qt::Key_Delete);
}

TEST_F(StarredViewWindow, TheDeleteQuestionLetsAFeedsStarredItemsStay) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        test_support::temp_dir fresh;
        ::setenv("ORVIK_HOME", fresh.path().c_str(), 1);
        std::filesystem::copy(home.path(), fresh.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        const std::string copied = fresh.file("feeds.opml");
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(copied)});
        ASSERT_TRUE(gui_test::show_ready(form));
        platform::tree_view& tree = form.feed_tree();
        click_node(form, *tree.top(0));
        platform::list_view& rows = form.news_list();
        ASSERT_TRUE(
            wait_for([&] { return rows.size() == 3 && rows[0].caption() == "one story 1"; }));
        click_row_image(form, 0);
        platform::tree_node* starred = starred_node(tree);
        ASSERT_NE(starred, nullptr);

        // A feed without stars is asked about as ever.
        QString question;
        bool offered = true;
        click_node(form, *tree.top(2));
        form.tree_widget()->setFocus();
        delete_selected_feed(form, keep, question, offered);
        ASSERT_TRUE(wait_for([&] { return tree.top_count() == 2; }));
        EXPECT_FALSE(offered);

        click_node(form, *tree.top(1));
        form.tree_widget()->setFocus();
        delete_selected_feed(form, keep, question, offered);
        ASSERT_TRUE(wait_for([&] { return tree.top_count() == 1; }));
        EXPECT_TRUE(offered);
        EXPECT_TRUE(question.contains("one")) << question.toStdString();
        EXPECT_EQ(program.kept_items->starred_count().total, keep ? 1 : 0);
        for (const auto& [feed, counts] : program.kept_items->counts())
            EXPECT_TRUE(items::is_departed(feed)) << feed;
        click_node(form, *starred);
        if (keep) {
            ASSERT_TRUE(wait_for([&] { return rows.size() == 1; }));
            EXPECT_EQ(rows[0].caption(), "one story 1");
            EXPECT_EQ(starred->text(), ansi("Помеченные [1/1]"));
            // Read there, then unstarred: with its feed gone, nothing keeps it any more.
            rows.select(&rows[0]);
            EXPECT_TRUE(wait_for([&] { return starred->text() == ansi("Помеченные [1]"); }));
            // The window active again after the question.
            QApplication::setActiveWindow(&form);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            QTest::keyClick(form.list_widget(), Qt::Key_I, Qt::ControlModifier);
            EXPECT_EQ(starred->text(), ansi("Помеченные"));
            EXPECT_TRUE(program.kept_items->counts().empty());
        } else {
            EXPECT_EQ(starred->text(), ansi("Помеченные"));
            EXPECT_TRUE(wait_for([&] { return rows.size() == 0; }));
        }
        form.close_with_alt_held();
    }
}

} // namespace
