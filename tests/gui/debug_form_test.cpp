// The download log window over the real main window: a refresh of local feeds with
// logging on fills it, Delete clears it, Escape hides it.

#include "app/debug_form.h"
#include "app/main_form.h"
#include "content/ansi.h"
#include "gui_waits.h"
#include "platform/qt/qt_text.h"
#include "session/session.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace orvik;

namespace {

// Gives each test a home directory of its own and a local server with two feeds, alpha and beta,
// so a real refresh runs without the network.
class DebugFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVIK_HOME", home.path().c_str(), 1);
        // Bound before the list is written, because the free port the system picks becomes part of
        // each feed's address.
        port = server.bind_to_any_port("127.0.0.1");
        // The title is taken from the path: /alpha.xml answers with a channel called alpha and one
        // item.
        server.Get(R"(/(\w+)\.xml)",
                   [](const httplib::Request& request, httplib::Response& response) {
                       response.set_content("<rss><channel><title>" + request.matches[1].str() +
                                                "</title><item><title>one</title></item>"
                                                "</channel></rss>",
                                            "application/rss+xml");
                   });
        // listen_after_bind blocks until the server is stopped, so it gets a thread of its own.
        serving = std::thread([this] { server.listen_after_bind(); });
        std::string outlines;
        for (const char* name : {"alpha", "beta"})
            outlines += std::string("<outline title=\"") + name +
                        "\" xmlUrl=\"http://127.0.0.1:" + std::to_string(port) + "/" + name +
                        ".xml\" />";
        test_support::write_bytes(home.file("feeds.opml"),
                                  "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>" +
                                      outlines + "</body></opml>");
    }
    // The stop has to come first, as it ends the blocking call that the join waits for. Destroying
    // a thread that was not joined would end the whole test process.
    void TearDown() override {
        server.stop();
        serving.join();
        ::unsetenv("ORVIK_HOME");
    }

    test_support::temp_dir home;
    httplib::Server server;
    std::thread serving;
    int port = 0;
};

TEST_F(DebugFormTest, ShowingTheLogSwitchesItOnAndARefreshFillsIt) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    form.show();
    // The first feed is shown once the selection has settled; a refresh that ended before
    // would see the status bar cleared for it afterwards.
    ASSERT_TRUE(gui_test::wait_for([&] { return form.tab_caption(0) == "alpha"; }))
        << form.tab_caption(0);
    TDebugForm& log_window = *form.debug_form();
    EXPECT_FALSE(form.action("N161")->isChecked());
    EXPECT_EQ(form.action("ShowDebugAction")->shortcut(), QKeySequence("Ctrl+D"));

    form.action("ShowDebugAction")->trigger();
    EXPECT_TRUE(log_window.isVisible());
    EXPECT_EQ(log_window.windowTitle(), QString::fromUtf8("Протокол загрузки"));
    // Nothing logged yet: the window says what will come rather than stand empty, in the
    // desktop's colours.
    EXPECT_TRUE(log_window.memo()->toPlainText().isEmpty());
    EXPECT_TRUE(
        log_window.memo()->placeholderText().startsWith(QString::fromUtf8("Протокол пуст")));
    EXPECT_EQ(log_window.memo()->palette().color(QPalette::Base),
              QApplication::palette(log_window.memo()).color(QPalette::Base));
    EXPECT_TRUE(form.action("N161")->isChecked()) << "opening the log turns logging on";

    form.action("MTRefreshAllFeedsAction")->trigger();
    ASSERT_TRUE(gui_test::wait_for([&] { return form.status_panel(1) == orvik::ansi("Готово."); }));
    ASSERT_TRUE(gui_test::wait_for([&] {
        return log_window.memo()->toPlainText().count(QString::fromUtf8("GET - Ok.")) == 2;
    }));
    const QString text = log_window.memo()->toPlainText();
    for (const char* expected : {"Запрос GET...", "GET - Ok.", "Html header:", "[alpha]", "[beta]",
                                 "Объем полученных данных: "})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(log_window.status_bar()->currentMessage().startsWith(
        QString::fromUtf8("Всего загружено: ")));
    EXPECT_FALSE(log_window.status_bar()->currentMessage().startsWith(
        QString::fromUtf8("Всего загружено: 0 ")));

    QTest::keyClick(log_window.memo(), Qt::Key_Delete);
    EXPECT_TRUE(log_window.memo()->toPlainText().isEmpty());
    EXPECT_TRUE(program.log.text().empty());
    QTest::keyClick(log_window.memo(), Qt::Key_Escape);
    EXPECT_FALSE(log_window.isVisible());

    // Switched off, the last refresh is still there to be read.
    form.action("N161")->trigger();
    EXPECT_FALSE(program.log.enabled());
    form.set_status_panel(1, "");
    form.action("MTRefreshAllFeedsAction")->trigger();
    ASSERT_TRUE(gui_test::wait_for([&] { return form.status_panel(1) == orvik::ansi("Готово."); }));
    log_window.flush();
    EXPECT_TRUE(log_window.memo()->toPlainText().contains("[alpha]"));
    EXPECT_FALSE(program.log.text().empty());
}

TEST_F(DebugFormTest, LoggingSwitchedOnRecordsTheFirstRefreshInTheListsColours) {
    // The dark template's colours, as the list and the tree took them.
    test_support::write_bytes(
        home.file("settings.xml"),
        "<settings><windows><news_list><font color=\"14211288\" />"
        "<color light=\"2236190\" dark=\"2918438\" /></news_list>"
        "<channels_tree><font color=\"14211288\" /></channels_tree></windows></settings>");
    // The session is built after settings.xml is written, so that it starts with these colours.
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    form.show();
    ASSERT_TRUE(gui_test::wait_for([&] { return form.tab_caption(0) == "alpha"; }));
    // The log window has not been opened yet; what this refresh records must still be there when
    // it is.
    form.action("N161")->trigger();
    ASSERT_TRUE(program.log.enabled());
    form.action("MTRefreshAllFeedsAction")->trigger();
    ASSERT_TRUE(gui_test::wait_for([&] { return form.status_panel(1) == orvik::ansi("Готово."); }));

    form.action("ShowDebugAction")->trigger();
    TDebugForm& log_window = *form.debug_form();
    ASSERT_TRUE(gui_test::wait_for([&] {
        return log_window.memo()->toPlainText().count(QString::fromUtf8("GET - Ok.")) == 2;
    })) << log_window.memo()->toPlainText().toStdString();
    const QPalette colors = log_window.memo()->palette();
    // The settings store a colour with blue in the high byte: 2236190 is 0x221F1E, which gives red
    // 1E, green 1F and blue 22.
    EXPECT_EQ(colors.color(QPalette::Base), QColor("#1E1F22"));
    // 14211288 is 0xD8D8D8, the same in either byte order.
    EXPECT_EQ(colors.color(QPalette::Text), QColor("#D8D8D8"));
}

TEST(DebugFormFlood, AFloodOfLinesReachesTheLogWindowWholeAndInOrder) {
    orvik::download_log log;
    TDebugForm log_window(log, nullptr);
    log_window.show();
    // Far more than one display adds at a time.
    const int count = 20000;
    for (int n = 0; n < count; ++n)
        log.append("12:00:00", 0, "feed", "line " + std::to_string(n) + std::string(80, '.'), 0);
    ASSERT_TRUE(gui_test::wait_for(
        [&] { return log_window.memo()->document()->blockCount() >= count; }, 60000));
    QString expected = platform::qt::to_qt(log.text());
    expected.chop(1); // the text area holds no empty line after the last one
    EXPECT_EQ(log_window.memo()->toPlainText(), expected);
}

} // namespace
