// The options dialog's command over a headless program: filling the dialog from the settings,
// the checks that keep a bad dialog open with nothing changed, and the applying to the
// settings, the directories, the feed list, the page style, the pool and the news list.

#include "../browse/browse_fixture.h"
#include "core/program.h"
#include "feeds/feed_list_files.h"
#include "manage/feed_list_commands.h"
#include "options/options_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Tests below count on exactly two feeds here: the tree holds 2 after a refused change and 3 once
// a feed is added.
const char* const two_feed_list =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<opml version=\"1.0\"><head/><body>"
    "<outline text=\"One\" title=\"One\" type=\"rss\" xmlUrl=\"http://one.example/feed\"/>"
    "<outline text=\"Two\" title=\"Two\" type=\"rss\" xmlUrl=\"http://two.example/feed\"/>"
    "</body></opml>\n";

// The workspace's own options command, the user's answers given through the fake options
// dialog: it edits the fields, presses "Ok" (or "Отмена") and remembers what the check said.
struct options_fixture : browse_test::reading_fixture {
    orvik::options_command& command = space.options();
    // edit and cancel are set by a test before the dialog is shown, while shown and said are
    // filled in by the fake dialog for the test to check afterwards.
    struct scripted_answer {
        std::function<void(orvik::option_values&)> edit;
        bool cancel = false;
        orvik::option_values shown;
        std::string said;
    } dialog;
    // These are short names for what the fake window records, so writing through them changes the
    // window itself.
    std::vector<int>& scales = window.scales;
    int& view_applied = window.view_applied;
    bool& list_action_checked = window.list_shown;

    // The answer given to the form captures this, so the fixture must stay where it was built and
    // must not be copied.
    options_fixture() {
        options_form.answer = [this](orvik::option_values& fields,
                                     const orvik::options_dialog::check& accept) {
            // The fields are copied before the edit, so shown holds exactly what the command
            // filled in from the settings.
            dialog.shown = fields;
            if (dialog.edit)
                dialog.edit(fields);
            if (dialog.cancel)
                return false;
            // accept is the command's own check. It returns an empty text when the dialog may
            // close, otherwise the message for the user. A real dialog would then stay open, while
            // this one gives up after one try and reports that "Ok" did not go through.
            dialog.said = accept(fields);
            return dialog.said.empty();
        };
        // The list must be on disk before it is opened. No settings.xml exists in the new
        // directory yet, so settings_written() can later tell whether the command has saved
        // anything.
        test_support::write_bytes(home.file("feeds.opml"), two_feed_list);
        orvik::open_feed_list(feed_list, tree, home.file("feeds.opml"));
        options().load(home.file("settings.xml"));
    }

    // Opens the dialog, lets `edit` change the fields and presses "Ok".
    bool press_ok(std::function<void(orvik::option_values&)> edit) {
        // The edit stays in place for later calls until it is replaced, and an empty one presses
        // "Ok" on the fields as they were shown. The result is what show() returns: true only when
        // the changes were taken.
        dialog.edit = std::move(edit);
        return command.show();
    }
    bool settings_written() const { return fs::exists(home.file("settings.xml")); }
    // The menu's tick of the proxy, which follows the settings.
    bool proxy_ticked() const { return space.find("N158")->checked(); }
};

// The fixture proper is a plain struct outside the test class, so that table tests can build a new
// one for each row.
class OptionsCommandTest : public ::testing::Test, public options_fixture {};

TEST_F(OptionsCommandTest, TheDialogShowsEverySettingAsItsControlsDo) {
    auto& values = options();
    // 45999 ms is 45 whole seconds and 999 ms over, so the dialog must show 45 and not 46.
    values.download_time = 45999;
    values.download_threads = 7;
    values.windows_scale = 125;
    values.paths_rss_default = false;
    values.paths_rss_dir = "/data/rss/";
    values.paths_html_default = true;
    values.paths_opml_default = false;
    values.paths_opml_file = "other.opml";
    values.proxy_port = "3128";
    values.windows_news_list_columns_author_visible = true;
    values.windows_news_list_columns_date_visible = false;
    values.sync_enabled = true;
    values.sync_server = "https://reader.example/tt-rss/";
    values.sync_user = "reader";
    values.sync_password = "p4ss";
    list_action_checked = false;
    // Cancelling leaves only the filling of the dialog under test: none of the values above has to
    // pass the checks.
    dialog.cancel = true;
    command.show();
    const orvik::option_values& shown = dialog.shown;
    EXPECT_EQ(shown.seconds, "45"); // whole seconds, rounded down
    EXPECT_EQ(shown.threads, "7");
    EXPECT_EQ(shown.scale, "125");
    EXPECT_TRUE(shown.own_feeds_dir); // the path boxes are ticked for the user's own
    EXPECT_EQ(shown.feeds_dir, "/data/rss/");
    EXPECT_FALSE(shown.own_pages_dir);
    EXPECT_TRUE(shown.own_feed_list);
    EXPECT_EQ(shown.feed_list_file, "other.opml");
    EXPECT_EQ(shown.proxy_port, "3128");
    EXPECT_TRUE(shown.author_column);
    EXPECT_FALSE(shown.date_column);
    EXPECT_FALSE(shown.list_shown); // as the window shows the list, not as stored
    EXPECT_TRUE(shown.sync_enabled);
    EXPECT_EQ(shown.sync_server, "https://reader.example/tt-rss/");
    EXPECT_EQ(shown.sync_user, "reader");
    EXPECT_EQ(shown.sync_password, "p4ss");
}

TEST_F(OptionsCommandTest, EachControlWritesItsSetting) {
    struct control_case {
        const char* name;
        std::function<void(orvik::option_values&)> edit;
        std::function<bool(const orvik::settings&)> written;
    };
    // Each row is a change in the dialog and a test of the settings it must lead to. The thread
    // count is typed with spaces around it to show that they are dropped.
    const control_case cases[] = {
        {"template colours", [](auto& f) { f.template_colors = false; },
         [](const auto& s) { return !s.windows_news_list_htmlcolors; }},
        {"proxy",
         [](auto& f) {
             f.proxy_enabled = true;
             f.proxy_adress = "proxy.local";
             f.proxy_port = "3128";
             f.proxy_user = "me";
             f.proxy_password = "secret";
         },
         [](const auto& s) {
             return s.proxy_enabled && s.proxy_adress == "proxy.local" && s.proxy_port == "3128" &&
                    s.proxy_user == "me" && s.proxy_password == "secret";
         }},
        {"servers' login",
         [](auto& f) {
             f.download_user = "reader";
             f.download_password = "pass";
         },
         [](const auto& s) {
             return s.download_user == "reader" && s.download_password == "pass";
         }},
        {"auto release", [](auto& f) { f.auto_release = true; },
         [](const auto& s) { return s.download_auto_release; }},
        {"schedule", [](auto& f) { f.schedule_enabled = true; },
         [](const auto& s) { return s.updating_schedule_enabled; }},
        {"threads", [](auto& f) { f.threads = " 12 "; },
         [](const auto& s) { return s.download_threads == 12; }},
        {"seconds to milliseconds", [](auto& f) { f.seconds = "90"; },
         [](const auto& s) { return s.download_time == 90000; }},
        {"minimised at start", [](auto& f) { f.start_minimized = true; },
         [](const auto& s) { return s.start_minimization_enabled; }},
        {"minimised on close", [](auto& f) { f.minimize_on_close = true; },
         [](const auto& s) { return s.minimization_enabled; }},
        {"list in full screen", [](auto& f) { f.list_full_screen = true; },
         [](const auto& s) { return s.windows_news_list_full_screen; }},
        {"sorted", [](auto& f) { f.list_sorted = true; },
         [](const auto& s) { return s.windows_news_list_sorted; }},
        {"columns",
         [](auto& f) {
             f.author_column = true;
             f.category_column = true;
             f.date_column = false;
         },
         [](const auto& s) {
             return s.windows_news_list_columns_author_visible &&
                    s.windows_news_list_columns_category_visible &&
                    !s.windows_news_list_columns_date_visible;
         }},
        {"links in the browser", [](auto& f) { f.external_open = true; },
         [](const auto& s) { return s.external_open_enabled; }},
        {"no notices of new items", [](auto& f) { f.notifications = false; },
         [](const auto& s) { return !s.notifications_enabled; }},
        {"scale", [](auto& f) { f.scale = "150"; },
         [](const auto& s) { return s.windows_scale == 150; }},
        {"an empty scale is 100", [](auto& f) { f.scale = ""; },
         [](const auto& s) { return s.windows_scale == 100; }},
        {"own feeds directory (inverted box)",
         [](auto& f) {
             // The settings say whether the standard directory is used and the box says whether
             // the user's own is, so a ticked box must store false.
             f.own_feeds_dir = true;
             f.feeds_dir = "documents";
         },
         [](const auto& s) { return !s.paths_rss_default && s.paths_rss_dir == "documents"; }},
        {"own pages directory (inverted box)",
         [](auto& f) {
             f.own_pages_dir = true;
             f.pages_dir = "pages";
         },
         [](const auto& s) { return !s.paths_html_default && s.paths_html_dir == "pages"; }},
        {"the standard feed list (inverted box)",
         [](auto& f) {
             // Unticking the box goes back to the standard list but keeps the typed name, so it is
             // there when the box is ticked again.
             f.own_feed_list = false;
             f.feed_list_file = "kept.opml";
         },
         [](const auto& s) { return s.paths_opml_default && s.paths_opml_file == "kept.opml"; }},
        {"sync account",
         [](auto& f) {
             f.sync_enabled = true;
             f.sync_server = "http://reader.example/tt-rss/"; // as typed
             f.sync_user = "reader";
             // The ampersand needs escaping in XML and the last byte is outside ASCII, so the
             // password comes back the same only if both are handled when writing and reading.
             f.sync_password = "p&ss \xe7";
         },
         [](const auto& s) {
             return s.sync_enabled && s.sync_server == "http://reader.example/tt-rss/" &&
                    s.sync_user == "reader" && s.sync_password == "p&ss \xe7";
         }},
        {"sync off keeps its account",
         [](auto& f) {
             f.sync_enabled = false;
             f.sync_server = "reader.example";
         },
         [](const auto& s) { return !s.sync_enabled && s.sync_server == "reader.example"; }},
    };
    for (const auto& c : cases) {
        // A new fixture for each row starts from default settings, so a value written by one row
        // cannot satisfy the next.
        options_fixture fixture;
        ASSERT_TRUE(fixture.press_ok(c.edit)) << c.name << ": " << fixture.dialog.said;
        EXPECT_TRUE(c.written(fixture.options())) << c.name;
        // A second settings object reads the saved file. A value that was changed only in memory
        // passes the check above and fails here.
        orvik::settings reread;
        reread.load(fixture.home.file("settings.xml"));
        EXPECT_TRUE(c.written(reread)) << c.name << " (after a restart)";
    }
}

TEST_F(OptionsCommandTest, ABadFieldKeepsTheDialogOpenAndChangesNothing) {
    struct bad_case {
        std::function<void(orvik::option_values&)> edit;
        const char* names; // the field the message names
    };
    // The rows cover text, numbers out of range, an empty field, a negative number and a fraction.
    // The last two leave out one half of a sync account, which matters only because they also
    // switch the sync on.
    const bad_case cases[] = {
        {[](auto& f) { f.scale = "big"; }, "Масштаб"},
        {[](auto& f) { f.scale = "20"; }, "Масштаб"},
        {[](auto& f) { f.threads = "three"; }, "потоков"},
        {[](auto& f) { f.threads = "0"; }, "потоков"},
        {[](auto& f) { f.threads = "33"; }, "потоков"},
        {[](auto& f) { f.threads = ""; }, "потоков"},
        {[](auto& f) { f.seconds = "0"; }, "ожидания"},
        {[](auto& f) { f.seconds = "-5"; }, "ожидания"},
        {[](auto& f) { f.seconds = "1.5"; }, "ожидания"},
        {[](auto& f) { f.proxy_port = "http"; }, "Порт"},
        {[](auto& f) { f.proxy_port = "70000"; }, "Порт"},
        {[](auto& f) {
             f.sync_enabled = true;
             f.sync_user = "reader";
         },
         "адрес сервера"},
        {[](auto& f) {
             f.sync_enabled = true;
             f.sync_server = "https://reader.example/";
         },
         "имя пользователя"},
    };
    for (const auto& c : cases) {
        options_fixture fixture;
        EXPECT_FALSE(fixture.press_ok([&](auto& f) {
            // This change is valid by itself. If the command stored fields one by one while
            // checking them, it would remain after the bad field was refused.
            f.external_open = true; // an earlier field, changed too
            c.edit(f);
        }));
        EXPECT_NE(fixture.dialog.said.find(orvik::ansi(c.names)), std::string::npos)
            << fixture.dialog.said;
        EXPECT_FALSE(fixture.options().external_open_enabled);
        // The window must not have been scaled and no file saved, so the refusal has to come
        // before any of the applying starts.
        EXPECT_TRUE(fixture.scales.empty());
        EXPECT_FALSE(fixture.settings_written());
    }
}

TEST_F(OptionsCommandTest, CancelChangesNothing) {
    dialog.cancel = true;
    // The new list name would make the command look for another file, so this also shows that a
    // cancelled dialog's fields are not acted on.
    EXPECT_FALSE(press_ok([](auto& f) {
        f.threads = "9";
        f.own_feed_list = true;
        f.feed_list_file = "other.opml";
    }));
    // 3 is the thread count that the fixture starts with.
    EXPECT_EQ(options().download_threads, 3);
    EXPECT_EQ(program.core.feeds_file_name, "feeds.opml");
    EXPECT_FALSE(settings_written());
}

TEST_F(OptionsCommandTest, OkTwiceScalesTheWindowsToTheSameSize) {
    options().windows_scale = 110;
    // With no edit, the command gets back the fields it filled in itself. Each "Ok" passes the
    // scale to the window again, even when it has not changed.
    ASSERT_TRUE(press_ok(nullptr));
    ASSERT_TRUE(press_ok(nullptr));
    EXPECT_EQ(scales, (std::vector<int>{110, 110})); // of the unscaled size, not 121 %
}

TEST_F(OptionsCommandTest, TheWindowFollowsAtOnce) {
    // The checks after "Ok" prove a change only if the tick and the schedule were off before.
    ASSERT_FALSE(proxy_ticked());
    ASSERT_FALSE(scheduler.enabled());
    ASSERT_TRUE(press_ok([](auto& f) {
        f.proxy_enabled = true;
        f.proxy_adress = "proxy.local";
        f.proxy_port = "3128";
        f.list_shown = false;
        f.threads = "6";
        f.seconds = "20";
        f.schedule_enabled = true;
    }));
    EXPECT_TRUE(proxy_ticked());
    // The view is applied once for the whole dialog and not once for each changed field.
    EXPECT_EQ(view_applied, 1);
    EXPECT_TRUE(scheduler.enabled());
    EXPECT_FALSE(list_action_checked);
    // The pool is shared with its worker threads, so it is read through the locking pointer. The
    // running pool must have the new values without a restart, with the 20 seconds turned into
    // 20000 ms.
    orvik::proxy_lock_ptr<orvik::thread_pool> locked(pool.pool_ref());
    EXPECT_EQ(locked->worker_count(), 6);
    EXPECT_EQ(locked->time, 20000);
}

TEST_F(OptionsCommandTest, ColumnsFollowTheBoxesAndKeepTheirWidths) {
    options().windows_news_list_columns_date_visible = true;
    // Column 0 is the title and column 1 the date at this point. Once the author column comes in
    // between, the date moves to index 2 and must take the 160 with it.
    list.set_column_width(1, 160); // the user widened the date column
    auto& feed = add_feed("Feed", "http://three.example/feed");
    store_document("http://three.example/feed", browse_test::three_item_feed());
    // The feed is selected and its items are listed first, because the command refills the list
    // for the selected feed after changing the columns.
    tree.select(&feed);
    viewer->fill_news_list(feed);
    ASSERT_TRUE(press_ok([](auto& f) {
        f.author_column = true;
        f.category_column = false;
        f.date_column = true;
    }));
    ASSERT_EQ(list.column_count(), 3u);
    EXPECT_EQ(list.column(0).caption, "Title"); // the first column stays as it is
    EXPECT_EQ(list.column(1).caption, orvik::ansi("Автор"));
    EXPECT_EQ(list.column(2).caption, orvik::ansi("Дата"));
    EXPECT_EQ(list.column(2).width, 160);
    EXPECT_TRUE(filler.show_author);
    EXPECT_FALSE(filler.show_category);
    ASSERT_EQ(list.size(), 3u); // filled again for the selected feed
    // The title is the item itself, so the sub-items are the author and the date. Rows kept from
    // before the change would have too few of them.
    EXPECT_EQ(list.item(0).sub_items().size(), 2u);
}

TEST_F(OptionsCommandTest, DirectoriesChangeForTheWholeProgramAndAnEmptyOneIsTheStandardOne) {
    ASSERT_TRUE(press_ok([&](auto& f) {
        f.own_feeds_dir = true;
        f.feeds_dir = home.file("elsewhere");
        f.own_pages_dir = true;
        f.pages_dir = ""; // not the process's current directory
    }));
    // The directory was typed without a slash at the end. The program adds one, since file names
    // are appended directly to the path.
    const std::string feeds = home.file("elsewhere") + "/";
    // The directory did not exist before, so accepting the dialog also creates it.
    EXPECT_TRUE(fs::is_directory(feeds));
    EXPECT_EQ(program.paths().feeds_dir(), feeds);
    EXPECT_EQ(program.paths().pages_dir(), program.core.program_dir + "html/");
    EXPECT_EQ(program.downloads->paths.feeds_dir(), feeds); // the workers' copy follows
    // rfind with position 0 can match only at the start, so a result of 0 means that the path
    // begins with the new directory.
    EXPECT_EQ(program.paths().document_path("http://one.example/feed").rfind(feeds, 0), 0u);
}

TEST_F(OptionsCommandTest, FilesAndFoldersThatCannotServeAreRefusedWithNothingChanged) {
    test_support::write_bytes(home.file("plain.txt"), "not xml at all <<<");
    test_support::write_bytes(home.file("rss.xml"), "<?xml version=\"1.0\"?><rss><channel/></rss>");
    struct refused_case {
        const char* name;
        std::function<void(orvik::option_values&)> edit;
        const char* said;
    };
    // Each row passes the number checks and fails on a file or folder. rss.xml is well-formed XML
    // but not a feed list, so parsing alone is not enough to accept it. No folder can be made
    // below plain.txt, because that is a file.
    const refused_case cases[] = {
        {"missing template",
         [](auto& f) {
             f.templates_enabled = true;
             f.templates_file = "templates/none.xml";
         },
         "шаблона"},
        {"template that is no XML",
         [](auto& f) {
             f.templates_enabled = true;
             f.templates_file = "plain.txt";
         },
         "не является шаблоном"},
        {"missing style",
         [](auto& f) {
             f.styles_enabled = true;
             f.styles_file = "css/none.css";
         },
         "стилей"},
        {"feed list that is no OPML",
         [](auto& f) {
             f.own_feed_list = true;
             f.feed_list_file = "rss.xml";
         },
         "OPML"},
        {"missing feed list",
         [](auto& f) {
             f.own_feed_list = true;
             f.feed_list_file = "none.opml";
         },
         "не найден"},
        {"own feed list without a name",
         [](auto& f) {
             f.own_feed_list = true;
             f.feed_list_file = "";
         },
         "Укажите файл списка каналов"},
        {"folder below a file",
         [](auto& f) {
             f.own_feeds_dir = true;
             f.feeds_dir = "plain.txt/rss";
         },
         "папку"},
    };
    for (const auto& c : cases) {
        options_fixture fixture;
        // Relative names are looked up in the program's own directory, and each fixture has a
        // different one, so the files must be written there for every row.
        test_support::write_bytes(fixture.home.file("plain.txt"), "not xml at all <<<");
        test_support::write_bytes(fixture.home.file("rss.xml"),
                                  "<?xml version=\"1.0\"?><rss><channel/></rss>");
        EXPECT_FALSE(fixture.press_ok([&](auto& f) {
            // A valid change goes along with the bad one, so the 3 expected below shows that
            // nothing was taken and not merely that the bad field was skipped.
            f.threads = "5";
            c.edit(f);
        })) << c.name;
        EXPECT_NE(fixture.dialog.said.find(orvik::ansi(c.said)), std::string::npos)
            << c.name << ": " << fixture.dialog.said;
        EXPECT_EQ(fixture.options().download_threads, 3) << c.name;
        EXPECT_EQ(fixture.tree.size(), 2u) << c.name;
        EXPECT_FALSE(fixture.settings_written()) << c.name;
    }
}

TEST_F(OptionsCommandTest, AnotherFeedListIsShownAtOnceAfterTheCurrentOneIsSaved) {
    test_support::write_bytes(home.file("other.opml"),
                              "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>"
                              "<outline text=\"Only\" type=\"rss\" xmlUrl=\"http://o.example/\"/>"
                              "</body></opml>");
    // This feed is only in the tree. Unless the command saves the current list before opening the
    // other one, it would be lost with the switch.
    add_feed("Unsaved", "http://unsaved.example/feed");
    feed_list.set_modified();
    ASSERT_TRUE(press_ok([](auto& f) {
        f.own_feed_list = true;
        f.feed_list_file = "other.opml";
    })) << dialog.said;
    EXPECT_EQ(program.core.feeds_file_name, "other.opml");
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.first()->text(), "Only");
    EXPECT_NE(test_support::read_bytes(home.file("feeds.opml")).find("unsaved.example"),
              std::string::npos); // the old list kept what was added

    // Back to the standard list; it was not touched since.
    ASSERT_TRUE(press_ok([](auto& f) { f.own_feed_list = false; }));
    // The standard list is read from disk again: its two original feeds and the one that was saved
    // during the first switch.
    EXPECT_EQ(tree.size(), 3u);
}

TEST_F(OptionsCommandTest, TheListStaysWhenItCannotBeSaved) {
    test_support::write_bytes(home.file("other.opml"),
                              "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body/></opml>");
    // The list now points into a folder that does not exist, so saving it must fail. The other
    // list is valid, which leaves the failed save as the only reason to refuse.
    feed_list.set_file_name(home.file("gone/feeds.opml")); // a folder that is not there
    feed_list.set_modified();
    EXPECT_FALSE(press_ok([](auto& f) {
        f.own_feed_list = true;
        f.feed_list_file = "other.opml";
    }));
    EXPECT_NE(dialog.said.find(orvik::ansi("Не удалось сохранить список каналов")),
              std::string::npos);
    EXPECT_EQ(tree.size(), 2u);
    EXPECT_EQ(program.core.feeds_file_name, "feeds.opml");
    // The list must still count as modified, so that a later save writes the changes that could
    // not be written now.
    EXPECT_TRUE(feed_list.modified());
}

TEST_F(OptionsCommandTest, TheStandardListIsNotReloadedWhenItIsTheCurrentOne) {
    // feeds.opml was written with two feeds and the third is only in the tree, so reading that
    // file again would leave 2 and drop the added feed.
    add_feed("Unsaved", "http://unsaved.example/feed");
    ASSERT_TRUE(press_ok([](auto& f) { f.own_feed_list = false; }));
    EXPECT_EQ(tree.size(), 3u);
}

TEST_F(OptionsCommandTest, TheStyleSheetIsCopiedBesideThePagesAndRemovedWhenSwitchedOff) {
    test_support::write_bytes(home.file("css/mine.css"), "body { color: red; }\r\np { }\r\n");
    ASSERT_TRUE(press_ok([](auto& f) {
        f.styles_enabled = true;
        f.styles_file = "css/mine.css";
    })) << dialog.said;
    // The copy is named style.css whatever the chosen file is called, so pages can refer to it by
    // one name.
    const std::string copied = program.paths().pages_dir() + "style.css";
    // The file is copied byte for byte with its CRLF line ends, while page_style holds the same
    // text with plain line feeds. Both forms have to be kept apart.
    EXPECT_EQ(test_support::read_bytes(copied), "body { color: red; }\r\np { }\r\n");
    EXPECT_EQ(page_style, "body { color: red; }\np { }\n");

    ASSERT_TRUE(press_ok([](auto& f) { f.styles_enabled = false; }));
    EXPECT_FALSE(fs::exists(copied));
    EXPECT_EQ(page_style, "");
}

TEST_F(OptionsCommandTest, AStyleThatCannotBeCopiedIsReported) {
    test_support::write_bytes(home.file("css/mine.css"), "body { }\n");
    // A directory with something in it stands where the copy should go, so the style file itself
    // is fine and only the copying can fail.
    fs::create_directories(program.paths().pages_dir() + "style.css/in-the-way");
    EXPECT_FALSE(press_ok([](auto& f) {
        f.styles_enabled = true;
        f.styles_file = "css/mine.css";
    }));
    // The failure is told in a message box and not through the dialog's check. The assertion
    // guards the back() below, which must not be called on an empty list.
    ASSERT_FALSE(desktop.messages.empty());
    EXPECT_NE(desktop.messages.back().text.find(orvik::ansi("Не удалось скопировать файл стилей")),
              std::string::npos);
    // The style is not taken for the pages in memory either, so both places stay without it.
    EXPECT_EQ(page_style, "");
}

TEST_F(OptionsCommandTest, TheTemplateIsTakenAtOnceAndLetGoWhenSwitchedOff) {
    test_support::write_bytes(home.file("templates/mine.xml"),
                              "<feed><settings bgcolor=\"#102030\" darkbgcolor=\"#000000\" "
                              "textcolor=\"#FFFFFF\"/><heading><head>HEAD-MARK</head>"
                              "<body>%items%</body></heading><item>ITEM</item></feed>");
    ASSERT_TRUE(press_ok([](auto& f) {
        f.templates_enabled = true;
        f.templates_file = "templates/mine.xml";
        f.template_colors = true;
    })) << dialog.said;
    EXPECT_EQ(options().windows_news_list_color_light, 0x302010); // the template's colours
    orvik::channel_t channel;
    EXPECT_NE(generator.render_channel(channel).find("HEAD-MARK"), std::string::npos);

    ASSERT_TRUE(press_ok([](auto& f) { f.templates_enabled = false; }));
    orvik::channel_t again;
    EXPECT_EQ(generator.render_channel(again).find("HEAD-MARK"), std::string::npos);
    // The list and the tree take the desktop's colours again, in the settings a start reads.
    EXPECT_EQ(options().windows_news_list_color_light, orvik::system_window_color);
    EXPECT_EQ(options().windows_news_list_color_dark, orvik::default_dark_row_color);
    EXPECT_EQ(options().windows_news_list_font_color, orvik::system_window_text_color);
    EXPECT_EQ(options().windows_channels_tree_font_color, orvik::system_window_text_color);

    // Colours the user chose are the user's: a template switched off leaves them.
    ASSERT_TRUE(press_ok([](auto& f) { f.templates_enabled = true; }));
    options().windows_news_list_color_light = 0x00C0FFEE;
    ASSERT_TRUE(press_ok([](auto& f) { f.templates_enabled = false; }));
    EXPECT_EQ(options().windows_news_list_color_light, 0x00C0FFEE);
}

} // namespace

namespace {

TEST_F(OptionsCommandTest, AnotherTemplateRemakesEveryPageAndTheOneOnScreenFollows) {
    test_support::write_bytes(home.file("templates/mine.xml"),
                              "<feed><heading><head>MINE</head><body>%items%</body></heading>"
                              "<item>ITEM</item></feed>");
    auto& shown = add_feed("Shown", "http://shown.example/feed");
    add_feed("Other", "http://other.example/feed");
    // Pages are remade from the stored documents, so both feeds need one, including the feed that
    // is not on screen.
    for (const char* address : {"http://shown.example/feed", "http://other.example/feed"})
        store_document(address, browse_test::three_item_feed());
    tree.select(&shown);
    viewer->show_node(&shown, false);
    const std::string shown_page = page_path("http://shown.example/feed");
    const std::string other_page = page_path("http://other.example/feed");
    ASSERT_TRUE(fs::exists(shown_page));
    // The page gets a text that no template produces, so finding MINE in it later proves that it
    // was made anew.
    test_support::write_bytes(other_page, "an old page");
    // Showing the feed has already been recorded as a call. Clearing the list makes sure that the
    // "navigate" found below came after the "Ok".
    main_view.calls.clear();

    ASSERT_TRUE(press_ok([](auto& f) {
        f.templates_enabled = true;
        f.templates_file = "templates/mine.xml";
    })) << dialog.said;
    EXPECT_NE(test_support::read_bytes(shown_page).find("MINE"), std::string::npos);
    EXPECT_NE(test_support::read_bytes(other_page).find("MINE"), std::string::npos);
    EXPECT_NE(std::find(main_view.calls.begin(), main_view.calls.end(), "navigate " + shown_page),
              main_view.calls.end())
        << "the page on screen is not loaded again";

    // An "Ok" that changes nothing of the pages' look leaves them as they are.
    test_support::write_bytes(other_page, "kept");
    // The fields are filled from the settings again, so the template is still on and unchanged.
    // Remaking the pages on every "Ok" would overwrite the marker text.
    ASSERT_TRUE(press_ok([](auto& f) { f.threads = "5"; }));
    EXPECT_EQ(test_support::read_bytes(other_page), "kept");
}

} // namespace
