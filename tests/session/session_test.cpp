// The program assembled without a window: what the start-up steps make of a program
// directory, and a refresh that runs on it with a clock the test sets.

#include "content/ansi.h"
#include "content/date_time.h"
#include "content/file_names.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "local_servers.h"
#include "platform/manual_dispatcher.h"
#include "platform_fakes.h"
#include "reading/reading_marks.h"
#include "session/damage_notices.h"
#include "session/session.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using test_support::temp_dir;
using test_support::write_bytes;

namespace {

std::string dir_of(const temp_dir& dir, const std::string& name) {
    return dir.path().string() + "/" + name;
}

TEST(session, takes_its_directories_workers_style_and_template_from_the_settings) {
    temp_dir home, elsewhere;
    write_bytes(home.file("style.css"), "body { margin: 0 }");
    write_bytes(home.file("colours.xml"),
                "<feed><settings bgcolor=\"#010203\" darkbgcolor=\"#040506\" "
                "textcolor=\"#070809\"/></feed>");
    write_bytes(home.file("settings.xml"), "<settings><download threads=\"5\" time=\"1234\" />"
                                           "<paths><rss dir=\"" +
                                               dir_of(elsewhere, "documents") +
                                               "\" default=\"false\" />"
                                               "</paths><styles enabled=\"true\" file=\"" +
                                               home.file("style.css") +
                                               "\" />"
                                               "<templates enabled=\"true\" file=\"" +
                                               home.file("colours.xml") +
                                               "\" />"
                                               "</settings>");
    orvik::session program(home.path().string());

    EXPECT_EQ(program.core.program_dir, home.path().string() + "/");
    EXPECT_EQ(program.paths().feeds_dir(), dir_of(elsewhere, "documents/"));
    EXPECT_EQ(program.paths().pages_dir(), program.core.program_dir + "html/");
    for (const char* dir : {"html", "css", "templates"})
        EXPECT_TRUE(std::filesystem::is_directory(home.file(dir))) << dir;
    EXPECT_TRUE(std::filesystem::is_directory(dir_of(elsewhere, "documents")));
    {
        orvik::proxy_lock_ptr<orvik::thread_pool> pool(program.pool.pool_ref());
        EXPECT_EQ(pool->worker_count(), 5);
        EXPECT_EQ(pool->time, 1234);
    }
    EXPECT_EQ(program.core.page_style, "body { margin: 0 }\n");
    EXPECT_EQ(program.page_generator.background_color(), 0x030201);
    EXPECT_EQ(program.values().windows_news_list_color_light, 0x030201)
        << "the template's colours reach the news list";
    EXPECT_EQ(program.downloads->paths.feeds_dir(), program.paths().feeds_dir());

    orvik::feed_t feed;
    feed.xmlUrl = "http://host/feed?a=1";
    EXPECT_EQ(program.paths().document_path(feed),
              program.paths().feeds_dir() + orvik::document_file_name("http://host/feed?a=1"));
    EXPECT_EQ(program.paths().page_path(feed),
              program.paths().pages_dir() + orvik::page_file_name("http://host/feed?a=1"));
}

// Started from a desktop menu or a shell elsewhere, the program still reads and writes only
// its own directory.
TEST(session, reads_every_file_from_the_program_dir_whatever_the_current_directory) {
    temp_dir home, elsewhere;
    std::filesystem::copy_file(std::string(ORVIK_SOURCE_DIR) + "/resources/sample.opml",
                               home.file("sample.opml"));
    write_bytes(home.file("links.opml"),
                "<?xml version=\"1.0\"?><opml version=\"1.0\"><head /><body>"
                "<outline title=\"Saved\" xmlUrl=\"http://example.org/saved\" /></body></opml>");
    write_bytes(home.file("style.css"), "body { margin: 0 }");
    write_bytes(home.file("settings.xml"),
                "<settings><paths><html dir=\"pages\" default=\"false\" /></paths>"
                "<styles enabled=\"true\" file=\"style.css\" /></settings>");
    // The same names in the current directory must not be taken instead.
    write_bytes(elsewhere.file("feeds.opml"), "not a list");
    write_bytes(elsewhere.file("style.css"), "body { color: red }");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());

    orvik::session program(home.path().string());
    platform::tree_view tree;
    const bool opened = program.open_lists(tree, {});
    std::filesystem::current_path(before);

    EXPECT_TRUE(opened);
    EXPECT_FALSE(tree.empty());
    EXPECT_TRUE(std::filesystem::exists(home.file("feeds.opml"))) << "the sample is adopted";
    EXPECT_FALSE(std::filesystem::exists(home.file("sample.opml")));
    EXPECT_EQ(program.feed_list.file_name(), home.file("feeds.opml"));
    EXPECT_EQ(program.link_list.file_name(), home.file("links.opml"));
    EXPECT_EQ(program.paths().pages_dir(), home.file("pages") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(home.file("pages")));
    EXPECT_EQ(program.core.page_style, "body { margin: 0 }\n");
    EXPECT_EQ(test_support::read_bytes(elsewhere.file("feeds.opml")), "not a list");
}

TEST(session, refreshes_its_feed_list_headless_and_stamps_dates_with_its_clock) {
    net_test::local_server server;
    server.routes().Get("/feed", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<rss><channel><title>T</title><item><title>one</title>"
                             "<pubDate>Mon, 14 Dec 2026 10:00:00 GMT</pubDate></item>"
                             "</channel></rss>",
                             "application/rss+xml");
    });
    server.start();
    temp_dir home;
    const std::string list = home.file("feeds.opml");
    write_bytes(list, "<?xml version=\"1.0\" encoding=\"windows-1251\"?><opml version=\"1.0\">"
                      "<head /><body><outline title=\"Local\" xmlUrl=\"" +
                          server.url("/feed") + "\" /></body></opml>");
    // TZ is UTC in the tests: this moment is 15.12.2026 09:30:00 local time.
    const orvik::fixed_clock clock(std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} +
                                   std::chrono::hours{9} + std::chrono::minutes{30});
    orvik::session program(home.path().string(), clock);
    platform::tree_view tree;
    ASSERT_TRUE(program.open_lists(tree, {list}));
    platform::manual_dispatcher dispatcher;
    program.connect_downloads(dispatcher, nullptr);
    orvik::refresh_control control(program.refresh_context(tree, nullptr));
    tree.select(tree.first());
    control.refresh_selected();
    ASSERT_TRUE(dispatcher.run_until(
        [&] {
            orvik::proxy_lock_ptr<orvik::thread_pool> pool(program.pool.pool_ref());
            return pool->all_finished() && pool->queue_empty() &&
                   orvik::feed_state_of(*tree.first()) != orvik::feed_state::queued &&
                   orvik::feed_state_of(*tree.first()) != orvik::feed_state::downloading;
        },
        std::chrono::seconds(20)));

    const orvik::feed_t& feed = *orvik::record_of(*tree.first());
    EXPECT_EQ(orvik::feed_state_of(*tree.first()), orvik::feed_state::new_items) << feed.status;
    EXPECT_EQ(feed.dateModified.value(), "15.12.2026 09:30:00");
    EXPECT_TRUE(std::filesystem::exists(program.paths().page_path(feed)));
    EXPECT_TRUE(program.feed_list.modified());
    ASSERT_TRUE(program.feed_list.save());
    EXPECT_NE(test_support::read_bytes(list).find("<dateModified>15.12.2026 09:30:00"),
              std::string::npos)
        << "the refresh stamped the list's head with the same clock";
    program.pool.shut_down(std::chrono::seconds(10), [&] { dispatcher.pump(); });
    program.feed_list.attach(nullptr);
}

TEST(session, tells_once_of_damaged_files_and_removes_temporaries_of_killed_saves) {
    temp_dir home;
    using test_support::data_file;
    using test_support::read_bytes;
    write_bytes(home.file("settings.xml"),
                read_bytes(data_file("settings-garbage-in-the-middle.xml")));
    const std::string list = home.file("feeds.opml");
    write_bytes(list, read_bytes(data_file("opml-cut-in-half.opml")));
    const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* temporary : {"settings.xml.tmp-a1B2c3", "feeds.opml.tmp-d4E5f6"}) {
        write_bytes(home.file(temporary), "<settings");
        std::filesystem::last_write_time(home.file(temporary), long_ago);
    }
    {
        orvik::session program(home.path().string());
        platform::tree_view tree;
        EXPECT_FALSE(program.open_lists(tree, {list}));
        for (const char* temporary : {"settings.xml.tmp-a1B2c3", "feeds.opml.tmp-d4E5f6"})
            EXPECT_FALSE(std::filesystem::exists(home.file(temporary))) << temporary;
        const std::vector<std::string> notices = orvik::damage_notices(program);
        ASSERT_EQ(notices.size(), 2u);
        EXPECT_EQ(notices[0],
                  orvik::ansi("Файл настроек «settings.xml» повреждён и прочитан не целиком; "
                              "недостающие настройки получили значения по умолчанию. Копия "
                              "файла в прежнем виде сохранена рядом с ним как "
                              "«settings.xml.damaged»."));
        EXPECT_EQ(notices[1],
                  orvik::ansi("Файл списка каналов «feeds.opml» повреждён и прочитан не "
                              "целиком. Прочитано каналов: 21. Копия файла в прежнем виде "
                              "сохранена рядом с ним как «feeds.opml.damaged»."));
        EXPECT_TRUE(orvik::save_if_modified(program.feed_list));
        program.feed_list.attach(nullptr);
    }
    orvik::session again(home.path().string());
    platform::tree_view tree;
    EXPECT_TRUE(again.open_lists(tree, {list}));
    EXPECT_TRUE(orvik::damage_notices(again).empty()) << "both files were written clean";
    EXPECT_EQ(again.values().proxy_password, "proxy-secret");
    again.feed_list.attach(nullptr);
}

TEST(session, removes_old_temporaries_of_documents_and_pages_when_asked) {
    temp_dir home;
    namespace fs = std::filesystem;
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(61);
    const auto lately = fs::file_time_type::clock::now() - std::chrono::minutes(59);
    struct temporary_case {
        const char* name;
        fs::file_time_type written;
        bool removed;
    };
    const temporary_case cases[] = {
        {"rss/example.org_a.xml.tmp-a1B2c3", long_ago, true},
        {"html/example.org_a.html.tmp-d4E5f6", long_ago, true},
        {"rss/example.org_b.xml.tmp-g7H8i9", lately, false}, // perhaps still being written
        {"html/example.org_a.html", long_ago, false},
        {"rss/notes.tmp-1234567", long_ago, false},
    };
    fs::create_directories(home.path() / "rss");
    fs::create_directories(home.path() / "html");
    for (const auto& c : cases) {
        write_bytes(home.file(c.name), "<rss");
        fs::last_write_time(home.file(c.name), c.written);
    }
    orvik::session program(home.path().string());
    program.remove_stale_temporaries();
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(home.file(c.name)), !c.removed) << c.name;
}

TEST(session, tells_at_start_which_directories_cannot_be_written_and_why) {
    temp_dir home;
    // The pages directory replaced by a file.
    write_bytes(home.file("html"), "not a directory");
    {
        orvik::session program(home.path().string());
        ASSERT_EQ(program.unwritable_dirs().size(), 1u);
        EXPECT_EQ(program.unwritable_dirs()[0].role, "pages");
        EXPECT_EQ(program.unwritable_dirs()[0].error, ENOTDIR);
        EXPECT_EQ(orvik::damage_notices(program),
                  std::vector<std::string>{orvik::ansi(
                      "В папку страниц каналов «html» нельзя записать: на месте папки файл. "
                      "Страницы каналов не будут обновляться.")});
    }
    std::filesystem::remove(home.file("html"));

    // Read-only program and feeds directories (the feeds directory one of the settings).
    temp_dir elsewhere;
    const std::string documents = dir_of(elsewhere, "documents");
    write_bytes(home.file("settings.xml"), "<settings><paths><rss dir=\"" + documents +
                                               "\" default=\"false\" /></paths></settings>");
    std::filesystem::create_directories(documents);
    orvik::session(home.path().string()); // makes the working directories first
    test_support::read_only_dir read_only_home(home.path());
    test_support::read_only_dir read_only_documents(documents);
    if (!read_only_home.works() || !read_only_documents.works())
        GTEST_SKIP() << "writes cannot be refused here";
    orvik::session program(home.path().string());
    EXPECT_EQ(orvik::damage_notices(program),
              (std::vector<std::string>{
                  orvik::ansi("В папку программы «" + home.path().filename().string() +
                              "» нельзя записать: нет прав на запись. Настройки, список каналов "
                              "и избранное не будут сохранены."),
                  orvik::ansi("В папку документов каналов «documents» нельзя записать: нет "
                              "прав на запись. Загруженные каналы не будут сохранены.")}));
}

} // namespace

TEST(session, says_at_start_when_no_regular_file_stands_in_the_read_marks_place) {
    temp_dir home;
    std::filesystem::create_symlink(home.file("gone.dat"), home.file("read.dat"));
    orvik::session program(home.path().string());
    EXPECT_EQ(orvik::damage_notices(program),
              std::vector<std::string>{orvik::ansi(
                  "На месте файла отметок о прочтении «read.dat» не обычный файл (папка, канал, "
                  "устройство, ссылка в никуда или файл больше гигабайта); отметки не прочитаны "
                  "и не будут записаны, пока его место не освободится.")});
    program.reading.note_document("f", {1}, 100);
    EXPECT_FALSE(program.reading.save());
    EXPECT_TRUE(std::filesystem::is_symlink(home.file("read.dat")));
    EXPECT_FALSE(std::filesystem::exists(home.file("gone.dat")));
}

namespace {

const char* const two_item_document =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?><rss version=\"2.0\"><channel><title>T"
    "</title><item><title>One</title><guid>g1</guid></item><item><title>Two</title><guid>g2"
    "</guid></item></channel></rss>";

// A program directory with one feed whose document is stored.
std::string stored_feed_home(const temp_dir& home) {
    const std::string address = "http://127.0.0.1:9/feed";
    write_bytes(home.file("feeds.opml"),
                "<?xml version=\"1.0\" encoding=\"windows-1251\"?><opml version=\"1.0\"><head />"
                "<body><outline title=\"Local\" xmlUrl=\"" +
                    address + "\" /></body></opml>");
    std::filesystem::create_directories(home.file("rss"));
    write_bytes(home.file("rss/" + orvik::url_to_file_name(address) + ".xml"), two_item_document);
    return home.file("feeds.opml");
}

TEST(session, a_read_mark_survives_a_kill_right_after_it_was_made) {
    temp_dir home;
    const std::string list = stored_feed_home(home);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        orvik::session program(home.path().string());
        platform::tree_view tree;
        program.open_lists(tree, {list});
        const std::string feed = orvik::reading_key(*orvik::record_of(*tree.first()));
        const bool marked = program.reading.set_read(feed, orvik::identity_key("g2"));
        // Killed at once: no destructor, no save of read.dat.
        ::kill(::getpid(), SIGKILL);
        ::_exit(marked ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    orvik::session again(home.path().string());
    platform::tree_view tree;
    ASSERT_TRUE(again.open_lists(tree, {list}));
    const std::string feed = orvik::reading_key(*orvik::record_of(*tree.first()));
    EXPECT_EQ(again.reading.mark(feed, orvik::identity_key("g2")), orvik::item_mark::read);
    EXPECT_EQ(again.reading.mark(feed, orvik::identity_key("g1")), orvik::item_mark::unread);
    ASSERT_TRUE(again.reading.count(feed));
    EXPECT_EQ(again.reading.count(feed)->unread, 1);
    again.feed_list.attach(nullptr);
}

TEST(session, a_directory_of_the_release_before_the_store_is_taken_in_with_every_read_mark) {
    temp_dir home;
    const std::string list = stored_feed_home(home);
    const std::string feed = orvik::url_to_file_name("http://127.0.0.1:9/feed");
    {
        // read.dat as the release before the store wrote it: g2 read, g0 gone from the feed.
        orvik::read_state marks(home.file("read.dat"));
        marks.note_document(feed, {orvik::identity_key("g0")}, 100);
        marks.set_read(feed, orvik::identity_key("g0"));
        marks.note_document(feed, {orvik::identity_key("g1"), orvik::identity_key("g2")}, 101);
        marks.set_read(feed, orvik::identity_key("g2"));
        ASSERT_TRUE(marks.save());
    }
    ASSERT_FALSE(std::filesystem::exists(home.file("items.db")));
    {
        orvik::session program(home.path().string());
        platform::tree_view tree;
        ASSERT_TRUE(program.open_lists(tree, {list}));
        EXPECT_TRUE(orvik::damage_notices(program).empty());
        const auto& store = *program.kept_items;
        EXPECT_TRUE(store.item(feed, orvik::identity_key("g2"))->read);
        EXPECT_FALSE(store.item(feed, orvik::identity_key("g1"))->read);
        EXPECT_EQ(store.count(feed)->unread, 1);
        EXPECT_EQ(program.reading.count(feed)->unread, 1);
        program.feed_list.attach(nullptr);
    }
    // The release before still reads the marks where it keeps them.
    orvik::read_state previous(home.file("read.dat"));
    EXPECT_EQ(previous.load().how, orvik::file_reading::whole);
    EXPECT_EQ(previous.mark(feed, orvik::identity_key("g2")), orvik::item_mark::read);
    EXPECT_EQ(previous.mark(feed, orvik::identity_key("g0")), orvik::item_mark::read);
}

TEST(session, a_damaged_item_store_is_told_once_kept_and_made_again_from_the_documents) {
    temp_dir home;
    const std::string list = stored_feed_home(home);
    write_bytes(home.file("items.db"), std::string(4096, '\x7f'));
    {
        orvik::session program(home.path().string());
        platform::tree_view tree;
        ASSERT_TRUE(program.open_lists(tree, {list}));
        const std::vector<std::string> notices = orvik::damage_notices(program);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(orvik::ansi("повреждено")), std::string::npos);
        EXPECT_EQ(test_support::read_bytes(home.file("items.db.damaged")),
                  std::string(4096, '\x7f'));
        const std::string feed = orvik::reading_key(*orvik::record_of(*tree.first()));
        EXPECT_EQ(program.kept_items->count(feed)->total, 2);
        program.feed_list.attach(nullptr);
    }
    orvik::session again(home.path().string());
    platform::tree_view tree;
    ASSERT_TRUE(again.open_lists(tree, {list}));
    EXPECT_TRUE(orvik::damage_notices(again).empty());
    again.feed_list.attach(nullptr);
}

struct refusing_feed_dialog final : orvik::feed_dialog {
    bool run(orvik::feed_form&) override { return false; }
};

// A list opened from a file is the one the next start opens, and selecting its feeds there
// goes by its own places.
TEST(session, a_list_the_user_opened_is_the_list_of_the_next_start) {
    temp_dir home, elsewhere;
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    const std::string other = elsewhere.file("peer.opml");
    write_bytes(other, "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"2.0\"><head/>"
                       "<body><outline text=\"Peer feed\" xmlUrl=\"http://127.0.0.1:1/p\"/>"
                       "</body></opml>");
    write_bytes(home.file("feeds.opml"),
                "<?xml version=\"1.0\" encoding=\"windows-1251\"?><opml version=\"1.0\"><head/>"
                "<body><outline title=\"Own\" xmlUrl=\"http://127.0.0.1:1/own\"/></body></opml>");
    {
        orvik::session program(home.path().string());
        platform::tree_view tree;
        ASSERT_TRUE(program.open_lists(tree, {}));
        test_support::fake_desktop desktop;
        refusing_feed_dialog dialog;
        const orvik::feed_list_parts parts = program.feed_list_context(tree, desktop, dialog);
        ASSERT_TRUE(parts.list_chosen);
        ASSERT_TRUE(parts.list_chosen(other));
    }
    orvik::session program(home.path().string());
    platform::tree_view tree;
    ASSERT_TRUE(program.open_lists(tree, {}));
    EXPECT_EQ(program.feed_list.file_name(), other);
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.first()->text(), "Peer feed");
}

} // namespace
