// The main window's start-up and close, in process, against a scratch program directory.

#include "app/font_form.h"
#include "app/links_form.h"
#include "app/main_form.h"
#include "content/ansi.h"
#include "content/entities.h"
#include "feeds/feed_node.h"
#include "gui_waits.h"
#include "platform/qt/qt_color.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_icon.h"
#include "session/session.h"
#include "test_support.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeView>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace orvik;

namespace fs = std::filesystem;

namespace {

// Drives the main window in process and checks its start, closing, tray icon, titles, fonts and
// saved files. Each test gets its own directory, which ORVIK_HOME makes the program directory.
// Settings and lists have to be written there before the session and the form are made, which is
// why the tests create those two themselves. Commands are then triggered by action name or key,
// and the results read from the widgets, the session or the files.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("ORVIK_HOME", home.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    void write_settings(const std::string& text) {
        test_support::write_bytes(home.file("settings.xml"), text);
    }

    test_support::temp_dir home;
};

TEST_F(MainFormTest, StartsWithTheTitleAndCreatesTheWorkingDirectories) {
    orvik::session program(orvik::find_program_dir());
    {
        // The block ends the form's life before the settings file is read below; the session is
        // still alive then.
        TMainForm form(program, {});
        EXPECT_EQ(form.windowTitle(), "Orvik RSS Aggregator");
        for (const char* dir : {"rss", "html", "css", "templates"})
            EXPECT_TRUE(fs::is_directory(home.path() / dir)) << dir;
        // The program directory carries a trailing slash, which the scratch path lacks.
        EXPECT_EQ(program.core.program_dir, home.path().string() + "/");
    }
    // Compared byte for byte, so a new setting, a changed default or different spacing needs the
    // data file changed as well.
    EXPECT_EQ(test_support::read_bytes(home.file("settings.xml")),
              test_support::read_bytes(test_support::data_file("settings-defaults.xml")));
}

TEST_F(MainFormTest, ClosingMinimisesWhereTheWindowCanBeFoundAgainUnlessAltIsHeld) {
    write_settings("<settings><minimization enabled=\"true\" /></settings>");
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "with a notification area" : "without one");
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {});
        // Replaces the check for a notification area, so the result doesn't depend on the desktop
        // the test runs on.
        form.set_tray_available([tray] { return tray; });
        form.show();
        QApplication::processEvents();
        // close() returns false when the window refuses to close, here because it minimises.
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(form.isMinimized());
        // Qt counts a minimised window as visible, so this tells a window left on the taskbar from
        // one that was hidden.
        EXPECT_EQ(form.isVisible(), !tray) << "hidden only behind a tray icon";
        form.show();
        // With Alt held the same setting no longer applies and the window really closes.
        form.close_with_alt_held();
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(MainFormTest, MinimisingHidesToTheTrayOnlyWithATrayAndTheSettingOn) {
    struct tray_case {
        const char* name;
        bool tray, setting, hidden;
    };
    // Hiding needs both conditions, so each of the last two rows takes one of them away.
    const tray_case cases[] = {{"tray and setting", true, true, true},
                               {"setting off", true, false, false},
                               {"no tray", false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, before the session that is to read it.
        write_settings(std::string("<settings><tray_minimization enabled=\"") +
                       (c.setting ? "true" : "false") + "\" /></settings>");
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {});
        form.set_tray_available([&c] { return c.tray; });
        // The menu command's check mark must follow the setting read from the file.
        EXPECT_EQ(form.action("TrayMinimizationAction")->isChecked(), c.setting);
        form.show();
        form.showMinimized();
        QApplication::processEvents();
        // With a second pass, a hide queued in answer to the minimising also gets its turn before
        // the check.
        QApplication::processEvents();
        EXPECT_EQ(form.isHidden(), c.hidden);
        // The tray icon's left click brings it back.
        form.tray()->icon().mouse(platform::tray_mouse::left_up);
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.isMinimized());
    }
}

TEST_F(MainFormTest, TheTrayIconTurnsWhileARefreshRunsEndsOnItsNewsAndHasItsMenu) {
    // The feed's answer waits until the test has seen the icon turn.
    std::mutex mutex;
    // The flag below is read and written under the mutex, as the handler runs on a server thread
    // and release() on the test's.
    std::condition_variable released_changed;
    bool released = false;
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    // Captures by reference, which holds because the server thread is joined before these locals
    // go out of scope.
    server.Get("/feed.xml", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex);
        // Waiting on the flag, not on the signal alone, covers a release that comes before the
        // request. Later requests pass straight through.
        released_changed.wait(lock, [&] { return released; });
        response.set_content("<rss version=\"2.0\"><channel><title>t</title><item><title>a"
                             "</title><guid>a</guid></item></channel></rss>",
                             "application/rss+xml");
    });
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string list = home.file("list.opml");
    test_support::write_bytes(list, "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>"
                                    "<outline title=\"f\" type=\"rss\" xmlUrl=\"http://127.0.0.1:" +
                                        std::to_string(port) + "/feed.xml\"/></body></opml>");
    // Can be called more than once: the flag stays true and a repeated signal changes nothing.
    const auto release = [&] {
        std::lock_guard lock(mutex);
        released = true;
        released_changed.notify_all();
    };
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        platform::tray_icon& icon = form.tray()->icon();
        EXPECT_TRUE(icon.visible());
        EXPECT_EQ(icon.hint(), "Orvik RSS Aggregator");
        EXPECT_EQ(form.shown_tray_state(), tray_state::idle);
        // Remembered so that the picture after the run can be told from the idle one.
        const int idle_image = icon.icon_index();
        EXPECT_FALSE(icon.animate());

        form.action("MTRefreshAllFeedsAction")->trigger();
        // The feed's answer is still held back, so the refresh can't end before the turning is
        // seen. EXPECT lets the test go on to the release below if the wait fails.
        EXPECT_TRUE(gui_test::wait_for([&] { return icon.animate(); })) << "turns while it runs";
        EXPECT_EQ(form.shown_tray_state(), tray_state::downloading);
        release();
        EXPECT_TRUE(gui_test::wait_for([&] { return !icon.animate(); }));
        EXPECT_EQ(form.shown_tray_state(), tray_state::news);
        EXPECT_NE(icon.icon_index(), idle_image) << "the end of a run with news shows";

        QMenu* menu = form.tray()->system_icon()->contextMenu();
        ASSERT_NE(menu, nullptr);
        QStringList captions;
        for (QAction* entry : menu->actions())
            captions << entry->text();
        // The order counts as well. The empty string is the separator, whose action has no text.
        EXPECT_EQ(captions, (QStringList{QString::fromUtf8("Обновить все"),
                                         form.action("MTRefreshRestFeedsAction")->text(),
                                         form.action("MTStopRefreshAction")->text(),
                                         QString::fromUtf8("Синхронизировать"), QString(),
                                         QString::fromUtf8("&Выход")}));
        // Compares pointers: the menu's default entry is the main window's own action, not a copy
        // with the same caption.
        EXPECT_EQ(menu->defaultAction(), form.action("MTRefreshAllFeedsAction"));
        form.close_with_alt_held();
    }
    release();
    // The server can finish only once its handlers have returned, so the release has to come
    // before stop and join.
    server.stop();
    serving.join();
}

TEST_F(MainFormTest, FeedsBesideASilentServerShowTheirNewsWhileItKeepsTheRunWaiting) {
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    server.Get(R"(/(\w+)\.xml)", [](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.matches[1];
        response.set_content("<rss version=\"2.0\"><channel><title>" + name +
                                 "</title><item><title>news of " + name + "</title><guid>" + name +
                                 "-a</guid></item></channel></rss>",
                             "application/rss+xml");
    });
    std::thread serving([&] { server.listen_after_bind(); });
    // Accepts connections and never answers.
    int silent_port = 0;
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size);
        silent_port = ntohs(address.sin_port);
        ::listen(silent, 8);
    }
    std::vector<int> accepted;
    std::thread accepting([&] {
        for (int connection; (connection = ::accept(silent, nullptr, nullptr)) >= 0;)
            accepted.push_back(connection);
    });
    // One worker meets the silent server right after the fast feeds.
    write_settings("<settings><download threads=\"1\" /></settings>");
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const std::string list = home.file("list.opml");
    test_support::write_bytes(
        list, "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>"
              "<outline title=\"One\" type=\"rss\" xmlUrl=\"" +
                  base +
                  "/one.xml\"/>"
                  "<outline title=\"Two\" type=\"rss\" xmlUrl=\"" +
                  base +
                  "/two.xml\"/>"
                  "<outline title=\"Silent\" type=\"rss\" xmlUrl=\"http://127.0.0.1:" +
                  std::to_string(silent_port) + "/\"/></body></opml>");
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        std::vector<platform::tree_node*> nodes;
        form.feed_tree().for_each([&](platform::tree_node& node) { nodes.push_back(&node); });
        ASSERT_EQ(nodes.size(), 3u);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The first feed is on display while it is refreshed.
        form.tree_widget()->setFocus();
        QTest::keyClick(form.tree_widget(), Qt::Key_Home);
        ASSERT_TRUE(gui_test::wait_for([&] { return form.feed_tree().selected() == nodes[0]; }));

        QTest::keyClick(form.tree_widget(), Qt::Key_F5, Qt::ControlModifier);
        // The reader goes to another window meanwhile, where the notice finds them.
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        // Well inside the silent server's time-out of a minute.
        EXPECT_TRUE(gui_test::wait_for(
            [&] {
                return feed_state_of(*nodes[0]) == feed_state::new_items &&
                       feed_state_of(*nodes[1]) == feed_state::new_items;
            },
            10000))
            << "the fast feeds' news waited for the silent server";
        EXPECT_EQ(feed_state_of(*nodes[2]), feed_state::downloading);
        EXPECT_EQ(record_of(*nodes[0])->count.value(), "1");
        // The page on display is the feed's new page, not the one saying it is being updated.
        EXPECT_TRUE(gui_test::wait_for([&] {
            return gui_test::evaluate(*form.main_view(), "document.body.innerText")
                .toString()
                .contains("news of one");
        })) << gui_test::evaluate(*form.main_view(), "document.body.innerText")
                   .toString()
                   .toStdString();
        // The news is told while the silent server still holds the run.
        EXPECT_TRUE(gui_test::wait_for([&] { return !form.last_notice().isEmpty(); }, 15000));
        EXPECT_EQ(form.last_notice(), QString::fromUtf8("Новые записи: 2\nв 2 каналах: One (1), "
                                                        "Two (1)"));
        EXPECT_EQ(feed_state_of(*nodes[2]), feed_state::downloading);
        ::shutdown(silent, SHUT_RDWR);
        accepting.join();
        for (const int connection : accepted)
            ::close(connection);
        EXPECT_TRUE(
            gui_test::wait_for([&] { return feed_state_of(*nodes[2]) == feed_state::failed; }));
        form.close_with_alt_held();
    }
    ::close(silent);
    server.stop();
    serving.join();
}

TEST_F(MainFormTest, AKilledRunsTemporariesGoOnceTheWindowIsUp) {
    const std::string temporary = home.file("rss/127.0.0.1_feed.xml.tmp-a1B2c3");
    fs::create_directories(home.path() / "rss");
    test_support::write_bytes(temporary, "<rss");
    fs::last_write_time(temporary, fs::file_time_type::clock::now() - std::chrono::hours(2));
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    EXPECT_TRUE(fs::exists(temporary)) << "the start waits for no scan of the documents";
    form.show();
    EXPECT_TRUE(gui_test::wait_for([&] { return !fs::exists(temporary); }, 10000));
    form.close_with_alt_held();
}

TEST_F(MainFormTest, StartingMinimisedShowsTheWindowMinimisedWhereThereIsNoTray) {
    write_settings("<settings><start_minimization enabled=\"true\" /></settings>");
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "with a notification area" : "without one");
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {});
        form.set_tray_available([tray] { return tray; });
        EXPECT_TRUE(form.starts_minimized());
        form.show_at_start();
        EXPECT_EQ(form.isVisible(), !tray);
        if (!tray) {
            EXPECT_TRUE(form.isMinimized());
        }
    }
}

TEST_F(MainFormTest, UnknownSettingsSurviveARun) {
    // Mixes the two kinds of unknown content: a whole element with a child, and an extra attribute
    // on an element the program does read.
    write_settings("<settings><plugin name=\"x\" level=\"3\"><inner>t</inner></plugin>"
                   "<download threads=\"5\" extra=\"kept\" /></settings>");
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {});
        // The known attribute must still be read although a stranger stands beside it.
        EXPECT_EQ(program.core.app_settings.get()->download_threads, 5);
    }
    const std::string saved = test_support::read_bytes(home.file("settings.xml"));
    // The file is laid out afresh, with CRLF line ends and four spaces a level, so the inner
    // element at depth two gets eight.
    EXPECT_NE(saved.find("<plugin name=\"x\" level=\"3\">\r\n        <inner>t</inner>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<download threads=\"5\" extra=\"kept\""), std::string::npos) << saved;
}

TEST_F(MainFormTest, ShowsTheFeedListNamedOnTheCommandLineWithFoldersAndFeeds) {
    const std::string list = home.file("mine.opml");
    // Works on a copy, so that a save can't touch the sample in the source tree.
    std::filesystem::copy_file(std::string(ORVIK_SOURCE_DIR) + "/resources/sample.opml", list);
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    QApplication::processEvents();
    const QAbstractItemModel* model = form.tree_widget()->model();
    // The checks below need a first row that is a folder with at least one child; the sample
    // provides it.
    ASSERT_GE(model->rowCount(), 3);
    const QModelIndex folder = model->index(0, 0);
    EXPECT_GT(model->rowCount(folder), 0);
    EXPECT_FALSE(model->data(folder).toString().isEmpty());
    EXPECT_FALSE(model->data(model->index(0, 0, folder)).toString().isEmpty());
    EXPECT_EQ(form.feed_tree().selected(), form.feed_tree().first()); // as after Home
    // The list remembers the path from the command line, which is where a later save goes.
    EXPECT_EQ(program.feed_list.file_name(), list);
}

TEST_F(MainFormTest, ClosingSavesAModifiedFeedListToItsOwnFile) {
    const std::string list = home.file("feeds.opml");
    std::filesystem::copy_file(std::string(ORVIK_SOURCE_DIR) + "/resources/sample.opml", list);
    orvik::session program(orvik::find_program_dir());
    {
        TMainForm form(program, {QString::fromStdString(list)});
        form.feed_tree().first()->set_text("renamed");
        // The rename is made directly on the tree node, so the list is marked as changed
        // explicitly to give closing something to save.
        program.feed_list.set_modified();
        form.show();
        form.close_with_alt_held();
        // The mark is cleared by the save, and the file is then read to see that it was written in
        // windows-1251.
        EXPECT_FALSE(program.feed_list.modified());
    }
    const std::string saved = test_support::read_bytes(list);
    EXPECT_NE(saved.find("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"), std::string::npos);
}

// The desktop shows a window's title followed by the application's display name unless
// the title already ends with it; that name must stay the program's.
TEST_F(MainFormTest, TheTitleNamesOnlyTheFeedShown) {
    // No list is named to the form below, so this relies on feeds.opml in the program directory
    // being opened by default.
    std::filesystem::copy_file(std::string(ORVIK_SOURCE_DIR) + "/resources/sample.opml",
                               home.file("feeds.opml"));
    QApplication::setApplicationDisplayName("Orvik RSS Aggregator");
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    // Without the delay a selected feed is shown at once instead of after the selection has
    // settled.
    form.set_selection_delay(0);
    form.show();
    std::vector<platform::tree_node*> feeds;
    // Folders and nodes without a record are left out, since the expected title is built from a
    // feed's own title.
    form.feed_tree().for_each([&](platform::tree_node& node) {
        if (orvik::record_of(node) && !orvik::is_folder_node(node))
            feeds.push_back(&node);
    });
    ASSERT_GE(feeds.size(), 2u);
    // Going back to the first feed shows that the title is replaced each time: leftovers from the
    // second would break the exact comparison.
    for (platform::tree_node* node : {feeds[0], feeds[1], feeds[0]}) {
        form.feed_tree().select(node);
        // The stored title may hold entities, so it is decoded as the window does before the
        // program's name is added.
        const QString expected =
            platform::qt::to_qt(orvik::decode_entities(*orvik::record_of(*node)->title)) +
            " - Orvik RSS Aggregator";
        EXPECT_TRUE(gui_test::wait_for([&] { return form.windowTitle() == expected; }))
            << form.windowTitle().toStdString();
        EXPECT_EQ(QApplication::applicationDisplayName(), "Orvik RSS Aggregator");
    }
}

TEST_F(MainFormTest, CtrlQQuitsLikeTheExitCommand) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    form.show();
    QApplication::setActiveWindow(&form);
    // A window shortcut works only in an active window, so the key press must not come earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The key goes to the tree, a child widget, to show that the shortcut reaches the window from
    // there.
    QTest::keyClick(form.tree_widget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.action("ExitAppAction")->shortcut(), QKeySequence("Ctrl+Q"));
}

} // namespace

namespace {

TEST_F(MainFormTest, TheListsFontCommandStoresTheFontWithItsColourAndShowsIt) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    const QFont chosen("DejaVu Sans", 14);
    const orvik::color light_grey = 0x00D8D8D8;
    // Has to be set up before the command is triggered: the dialog runs its own event loop, and
    // trigger() doesn't return until it is closed.
    gui_test::when_modal_shows(&form, [&](QWidget& shown) {
        // Casting to a reference throws if some other window comes up, so a wrong dialog can't be
        // taken for the right one.
        auto& dialog = dynamic_cast<TFontForm&>(shown);
        dialog.FontDialog1->setCurrentFont(chosen);
        dialog.set_color(light_grey);
        dialog.accept();
    });
    form.action("ChangeListFontAction")->trigger();
    const auto& values = program.values();
    EXPECT_EQ(values.windows_news_list_font_color, light_grey);
    // QFontInfo gives the font really in use. If "DejaVu Sans" isn't installed, both sides name
    // the same substitute.
    EXPECT_EQ(values.windows_news_list_font_name,
              platform::qt::from_qt(QFontInfo(chosen).family()));
    // The height is stored as a negative pixel size: 14 points at 96 dots per inch are about 19
    // pixels, hence -19.
    EXPECT_EQ(values.windows_news_list_font_height, -QFontInfo(chosen).pixelSize());
    EXPECT_EQ(values.windows_channels_tree_font_color, 0) << "the tree's stays";
    // Sizes are compared in pixels, which shows that the stored height has come back to the list
    // as the size chosen.
    EXPECT_EQ(QFontInfo(form.list_widget()->font()).pixelSize(), QFontInfo(chosen).pixelSize());
}

} // namespace

namespace {

TEST_F(MainFormTest, TheTreeTakesATemplatesColoursArrowsIncludedAndTheDesktopsAgain) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    const QPalette desktop = QApplication::palette(form.tree_widget());
    const orvik::color dark_background = 2236190, light_text = 14211288;
    const auto set_colors = [&](orvik::color background, orvik::color text) {
        {
            orvik::proxy_lock_ptr<orvik::settings> values(program.core.app_settings);
            values->windows_news_list_color_light = background;
            values->windows_channels_tree_font_color = text;
            values->windows_news_list_font_color = text;
        }
        form.apply_view_settings();
    };
    set_colors(dark_background, light_text);
    QPalette tree = form.tree_widget()->palette();
    EXPECT_EQ(tree.color(QPalette::Base), platform::qt::from_window_color(dark_background));
    EXPECT_EQ(tree.color(QPalette::Text), platform::qt::from_window_color(light_text));
    EXPECT_EQ(tree.color(QPalette::WindowText), platform::qt::from_window_color(light_text))
        << "the expand arrows are drawn in it";

    set_colors(orvik::system_window_color, orvik::system_window_text_color);
    tree = form.tree_widget()->palette();
    EXPECT_EQ(tree.color(QPalette::Base), desktop.color(QPalette::Base));
    EXPECT_EQ(tree.color(QPalette::Text), desktop.color(QPalette::Text));
    EXPECT_EQ(form.list_widget()->palette().color(QPalette::Base), desktop.color(QPalette::Base));
}

} // namespace

namespace {

TEST_F(MainFormTest, TheSavedLinksWindowOpensOnTheScreenAtAnyScale) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The main window partly beyond the screen's lower right corner.
    form.setGeometry(QRect(area.right() - area.width() / 4, area.bottom() - area.height() / 4,
                           area.width() / 2, area.height() / 2));
    form.show();
    form.scale_windows(150);
    form.show_links_window();
    QApplication::processEvents();
    QWidget& links = *form.links_form();
    EXPECT_TRUE(links.isVisible());
    EXPECT_TRUE(area.contains(links.frameGeometry()))
        << links.frameGeometry().x() << "," << links.frameGeometry().y() << " "
        << links.frameGeometry().width() << "x" << links.frameGeometry().height() << " on "
        << area.width() << "x" << area.height();

    // Moved by the user, it comes back there.
    links.move(area.topLeft() + QPoint(10, 10));
    const QPoint left_at = links.pos();
    links.hide();
    form.show_links_window();
    EXPECT_EQ(links.pos(), left_at);
    form.scale_windows(100);
}

} // namespace

namespace {

// The width a status panel's text needs, in its own font.
int text_width(const QLabel& panel) {
    return panel.fontMetrics().horizontalAdvance(panel.text());
}

TEST_F(MainFormTest, StatusPanelsMakeRoomForTheirTextsWholeAtCommonWidths) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    form.show();
    const std::string failure = orvik::ansi("Не удалось записать документ: нет места на диске.");
    const std::string synced =
        orvik::ansi("Синхронизация: добавлено каналов 3, отправлено отметок 120, получено 45.");
    const std::string address = "http://127.0.0.1:9/a-feed.xml";
    const struct {
        int width;
        std::string texts[3];
    } cases[] = {
        {1024, {"", orvik::ansi("Готово."), failure}},
        {1024, {address, orvik::ansi("Готово."), failure}},
        {1024, {"", synced, ""}},
        {1024, {address, synced, orvik::ansi("Обновлено.")}},
        {1280, {"", synced, failure}},
        {1280, {address, synced, orvik::ansi("Обновлено.")}},
    };
    QLabel* panels[3] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.texts[0] + " | " + c.texts[1] + " | " +
                     c.texts[2]);
        form.resize(c.width, 700);
        QApplication::processEvents();
        for (int i = 0; i < 3; ++i)
            form.set_status_panel(i, c.texts[i].empty() ? "-" : c.texts[i]);
        for (QLabel* label : form.statusBar()->findChildren<QLabel*>())
            for (int i = 0; i < 3; ++i)
                if (label->text() == platform::qt::to_qt(c.texts[i].empty() ? "-" : c.texts[i]))
                    panels[i] = label;
        for (int i = 0; i < 3; ++i)
            form.set_status_panel(i, c.texts[i]);
        QApplication::processEvents();
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(panels[i], nullptr);
            EXPECT_GE(panels[i]->width(), text_width(*panels[i])) << "panel " << i << " is cut";
            EXPECT_EQ(panels[i]->toolTip(), panels[i]->text());
        }
        EXPECT_LE(panels[2]->geometry().right(), form.statusBar()->width());
        EXPECT_EQ(form.width(), c.width) << "no text widens the window";
    }
}

TEST_F(MainFormTest, ALongFeedNameAndItsCountsStayWholeInTheTree) {
    const std::string title = "A feed whose title goes on and on well past the tree's pane";
    test_support::write_bytes(
        home.file("feeds.opml"),
        "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body><outline title=\"Short\" "
        "xmlUrl=\"http://127.0.0.1:9/s.xml\"/><outline title=\"" +
            title + "\" count=\"1234\" xmlUrl=\"http://127.0.0.1:9/l.xml\"/></body></opml>");
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(home.file("feeds.opml"))});
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    QTreeView& tree = *form.tree_widget();
    const QModelIndex long_one = tree.model()->index(1, 0);
    const QString caption = long_one.data().toString();
    ASSERT_TRUE(caption.startsWith(QString::fromStdString(title))) << caption.toStdString();
    ASSERT_LT(tree.viewport()->width(), tree.fontMetrics().horizontalAdvance(caption));
    EXPECT_GE(tree.visualRect(long_one).width(), tree.fontMetrics().horizontalAdvance(caption))
        << "the caption is cut";
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0) << "the rest is reached by scrolling";
    EXPECT_GE(tree.columnWidth(0), tree.viewport()->width()) << "rows stay as wide as the pane";
}

} // namespace
