// The view of the feeds that need attention, opened from the tree's menu of the real window:
// its rows, asking a gone feed again and deleting from it.

#include "app/attention_form.h"
#include "app/main_form.h"
#include "gui_waits.h"
#include "session/session.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace orvik;

namespace {

TEST(AttentionForm, ListsTheFeedsThatNeedAttentionAndActsOnTheChosenOnes) {
    test_support::temp_dir home;
    test_support::scoped_env program_home{"ORVIK_HOME", home.path().c_str()};
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    std::atomic<int> asked{0};
    server.Get("/gone.xml", [&](const httplib::Request&, httplib::Response& response) {
        asked++;
        response.status = 410;
    });
    std::thread serving([&] { server.listen_after_bind(); });
    struct stop_serving {
        httplib::Server& server;
        std::thread& serving;
        ~stop_serving() {
            server.stop();
            serving.join();
        }
    } stop{server, serving};
    const std::string gone = "http://127.0.0.1:" + std::to_string(port) + "/gone.xml";
    const std::string list = home.file("feeds.opml");
    test_support::write_bytes(
        list, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<opml version=\"1.0\"><head/>"
              "<body><outline title=\"Fine\" xmlUrl=\"http://127.0.0.1:1/fine.xml\"/>"
              "<outline title=\"Gone\" xmlUrl=\"" +
                  gone +
                  "\" goneSince=\"01.12.2026 10:00:00\" failures=\"1\" "
                  "lastSuccess=\"20.11.2026 08:00:00\"/>"
                  "<outline title=\"Failing\" xmlUrl=\"http://127.0.0.1:1/failing.xml\" "
                  "failures=\"5\" lastFailure=\"HTTP 500\"/></body></opml>\n");
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    QStringList rows, after_delete;
    bool properties_enabled_for_two = true;
    gui_test::when_modal_shows(&form, [&](QWidget& shown) {
        auto& view = dynamic_cast<TAttentionForm&>(shown);
        for (int row = 0; row < view.ListView1->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = view.ListView1->topLevelItem(row);
            rows << item->text(0) + "|" + item->text(1) + "|" + item->text(2);
        }
        view.ListView1->topLevelItem(0)->setSelected(true);
        view.AskAgainButton->click();
        EXPECT_TRUE(gui_test::wait_for([&] { return asked.load() == 1; }));

        view.ListView1->topLevelItem(0)->setSelected(true);
        view.ListView1->topLevelItem(1)->setSelected(true);
        properties_enabled_for_two = view.PropertiesButton->isEnabled();
        gui_test::when_modal_shows(&view, [](QWidget& box) {
            dynamic_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
        });
        view.DeleteButton->click();
        for (int row = 0; row < view.ListView1->topLevelItemCount(); ++row)
            after_delete << view.ListView1->topLevelItem(row)->text(0);
        view.reject();
    });
    form.action("AttentionAction")->trigger();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toStdString(),
              std::string("Gone|Канала больше нет (410) с 01.12.2026 10:00:00|"
                          "20.11.2026 08:00:00"));
    EXPECT_EQ(rows[1].toStdString(), std::string("Failing|Ошибки загрузки подряд: 5 (HTTP 500)|"
                                                 "не было"));
    EXPECT_FALSE(properties_enabled_for_two);
    EXPECT_TRUE(after_delete.isEmpty()) << after_delete.join(",").toStdString();
    EXPECT_EQ(form.feed_tree().size(), 1u);
    form.refresh().stop_all();
    form.close_with_alt_held();
}

} // namespace
