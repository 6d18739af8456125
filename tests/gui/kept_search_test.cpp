// A search in the window finds an item that left its feed a month before the window's clock:
// the dialog opened by its key, the query typed key by key, "Найти" clicked, the result page
// shown by the real web engine.

#include "app/main_form.h"
#include "app/search_form.h"
#include "content/ansi.h"
#include "content/file_names.h"
#include "core/clock.h"
#include "gui_waits.h"
#include "items/item_store.h"
#include "session/session.h"
#include "test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvik;

namespace {

constexpr const char* feed_address = "http://127.0.0.1:9/harbour.xml";

item_t harbour_item(int n, const std::string& title) {
    item_t item;
    item.id = "urn:harbour:" + std::to_string(n);
    item.title = title;
    item.description = "News of the harbour, number " + std::to_string(n);
    item.date = "Mon, 30 Nov 2026 10:00:00 +0000";
    return item;
}

TEST(KeptSearch, TheDialogFindsAnItemThatLeftItsFeedAMonthAgo) {
    test_support::temp_dir home;
    ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    const std::string list = home.file("feeds.opml");
    test_support::write_bytes(list, std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                                                "\n<opml version=\"1.0\"><head/><body><outline "
                                                "title=\"Harbour\" feedId=\"harbour\" xmlUrl=\"") +
                                        feed_address + "\"/></body></opml>\n");
    // The feed's document now holds only its latest item; the lighthouse story left it on
    // the day after it came, a month before the window's clock.
    std::filesystem::create_directories(home.file("rss"));
    test_support::write_bytes(home.file("rss/" + document_file_name(feed_address)),
                              "<rss><channel><title>Harbour</title><item><guid>urn:harbour:2</guid>"
                              "<title>Ferry timetable</title></item></channel></rss>");
    const auto moved_to = std::chrono::system_clock::now() + std::chrono::hours(24 * 31);
    {
        items::item_store store(home.file("items.db"));
        const std::int64_t month_ago =
            std::chrono::duration_cast<std::chrono::seconds>(
                (moved_to - std::chrono::hours(24 * 31)).time_since_epoch())
                .count();
        ASSERT_TRUE(store.store_documents(
            {{"harbour", {harbour_item(1, "The lighthouse keeper retires")}}}, month_ago));
        ASSERT_TRUE(store.store_documents({{"harbour", {harbour_item(2, "Ferry timetable")}}},
                                          month_ago + 24 * 60 * 60));
    }
    fixed_clock clock(moved_to);
    {
        orvik::session program(orvik::find_program_dir(), clock);
        TMainForm form(program, {QString::fromStdString(list)});
        form.resize(1000, 700);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        gui_test::when_modal_shows(&form, [](QWidget& dialog) {
            auto& search = dynamic_cast<TSearchForm&>(dialog);
            search.ComboBox1->lineEdit()->selectAll();
            QTest::keyClicks(search.ComboBox1->lineEdit(), "LIGHTHOUSE");
            QTest::mouseClick(search.Button1, Qt::LeftButton);
        });
        QTest::keyClick(form.tree_widget(), Qt::Key_F7);
        ASSERT_EQ(form.tab_count(), 2u);
        auto& results = *dynamic_cast<platform::qt::qt_web_view*>(form.tab_view(1));
        const auto body = [&] {
            return gui_test::evaluate(results, "document.body ? document.body.innerText : ''")
                .toString();
        };
        ASSERT_TRUE(gui_test::wait_for([&] { return body().contains("lighthouse keeper"); }))
            << body().toStdString();
        EXPECT_FALSE(body().contains("Ferry"));
        EXPECT_EQ(gui_test::evaluate(results, "document.querySelector('span[style]').innerText")
                      .toString(),
                  "lighthouse");
        form.close_with_alt_held();
    }
    ::unsetenv("ORVIK_HOME");
}

} // namespace
