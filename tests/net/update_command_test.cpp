// orvik-tool update run as a program against a server on 127.0.0.1.

#include "local_servers.h"

#include "content/ansi.h"
#include "content/file_names.h"
#include "core/instance_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace orvik;

namespace {

// Titles and addresses go into the attributes unescaped, so callers must pass text without quotes,
// ampersands or angle brackets. The closing "</opml>\r\n" is also the ending that the damaged list
// test looks for in a repaired file.
std::string feed_list(const std::vector<std::pair<std::string, std::string>>& feeds) {
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<opml version=\"1.0\">"
                       "<head><title>t</title></head><body>";
    for (const auto& [title, url] : feeds)
        text += "<outline title=\"" + title + "\" xmlUrl=\"" + url + "\"/>";
    return text + "</body></opml>\r\n";
}

class update_command_test : public ::testing::Test {
protected:
    void SetUp() override {
        server.routes().Get("/feed", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<rss version=\"2.0\"><channel><title>T</title><item>"
                                 "<title>One</title><link>http://example.org/1</link></item>"
                                 "</channel></rss>",
                                 "application/rss+xml");
        });
        // Tags each encoding of the document apart and weakly, as nginx does.
        server.routes().Get(
            "/tagged", [](const httplib::Request& request, httplib::Response& response) {
                const bool gzip =
                    request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
                response.set_header("ETag", gzip ? "W/\"t-1\"" : "\"t-1\"");
                response.set_content("<rss version=\"2.0\"><channel><title>T</title><item>"
                                     "<title>One</title><link>http://example.org/1</link></item>"
                                     "</channel></rss>",
                                     "application/rss+xml");
            });
        // One item more once `growing` is set.
        server.routes().Get(
            "/growing", [this](const httplib::Request&, httplib::Response& response) {
                std::string items = "<item><title>Old linux</title><guid>old</guid></item>";
                if (growing)
                    items = "<item><title>Fresh linux</title><guid>fresh</guid></item>" + items;
                response.set_content("<rss version=\"2.0\"><channel><title>G</title>" + items +
                                         "</channel></rss>",
                                     "application/rss+xml");
            });
        server.start();
        ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    test_support::temp_dir home;
    net_test::local_server server;
    std::atomic<bool> growing = false;
};

TEST_F(update_command_test, DownloadsEveryFeedStoresItAndReportsFailures) {
    const std::string good = server.url("/feed");
    // Nothing listens on this port, so the connection is refused at once and the test needs no
    // timeout to see a failed feed.
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(net_test::free_loopback_port()) + "/feed";
    const std::string list = home.file("list.opml");
    test_support::write_bytes(list, feed_list({{"Good", good}, {"Refused", refused}}));
    const auto result = test_support::run({ORVIK_TOOL_PATH, "update", list, "--threads", "2"});
    // Code 2 means that the run was completed but a feed failed. A run with every feed updated
    // ends with 0, and one with bad arguments or an unusable list ends with 1.
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_NE(result.out.find("Good\tupdated\t"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Refused\tfailed\t"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("updated 1, unchanged 0, failed 1"), std::string::npos);
    // The expected names come from the program's own naming functions, applied to the feed's
    // address, so the test holds if the naming scheme changes.
    EXPECT_TRUE(std::filesystem::exists(home.file("rss/" + document_file_name(good))));
    EXPECT_TRUE(std::filesystem::exists(home.file("html/" + page_file_name(good))));
    // The list was saved with the new dates and counts.
    EXPECT_NE(test_support::read_bytes(list).find("count=\"1\""), std::string::npos);
}

TEST_F(update_command_test, ProgramsOwnListAndExitCodes) {
    test_support::write_bytes(home.file("feeds.opml"), feed_list({{"Good", server.url("/feed")}}));
    // With no list argument the tool takes feeds.opml from ORVIK_HOME.
    const auto result = test_support::run({ORVIK_TOOL_PATH, "update"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("updated 1, unchanged 0, failed 0"), std::string::npos);

    // One value is not a number, one is zero and two are too large. The working feeds.opml is
    // still in place, so the exit code of 1 can only come from the option.
    for (const char* threads : {"x", "0", "33", "2000"})
        EXPECT_EQ(test_support::run({ORVIK_TOOL_PATH, "update", "--threads", threads}).exit_code, 1)
            << threads;
    EXPECT_EQ(test_support::run({ORVIK_TOOL_PATH, "update", home.file("missing.opml")}).exit_code,
              1);
}

TEST_F(update_command_test, ReadMarksThatCannotBeWrittenFailTheRun) {
    test_support::write_bytes(home.file("feeds.opml"), feed_list({{"Good", server.url("/feed")}}));
    // Nothing can be renamed over a directory.
    std::filesystem::create_directories(home.file("read.dat") + "/in-the-way");
    const auto result = test_support::run({ORVIK_TOOL_PATH, "update"});
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_NE(result.err.find("Не удалось записать файл " + home.file("read.dat") + "."),
              std::string::npos)
        << result.err;
}

TEST_F(update_command_test, ARunningProgramsDirectoryIsRefusedAndLeftAlone) {
    const std::string list = feed_list({{"Good", server.url("/feed")}});
    test_support::write_bytes(home.file("feeds.opml"), list);
    {
        // The test process holds the lock, and the tool it starts is another process that must
        // find the directory taken. The lock lasts until the end of this block.
        const instance_lock window(home.path().string());
        ASSERT_EQ(window.status(), instance_lock::state::acquired);
        const auto result = test_support::run({ORVIK_TOOL_PATH, "update"});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.err.find("in use by another running Orvik RSS Aggregator"),
                  std::string::npos)
            << result.err;
        // The bytes are compared because a list saved again would carry new dates and counts even
        // if its feeds were the same.
        EXPECT_EQ(test_support::read_bytes(home.file("feeds.opml")), list);
        EXPECT_FALSE(std::filesystem::exists(home.file("rss")));
    }
    // The same command succeeds once the lock is released, which shows that the lock alone stopped
    // the first run.
    EXPECT_EQ(test_support::run({ORVIK_TOOL_PATH, "update"}).exit_code, 0);
}

TEST_F(update_command_test, ADirectoryWithoutAListGetsNothingCreatedInIt) {
    for (const bool with_argument : {false, true}) {
        SCOPED_TRACE(with_argument);
        std::vector<std::string> command = {ORVIK_TOOL_PATH, "update"};
        if (with_argument)
            command.push_back(home.file("missing.opml"));
        const auto result = test_support::run(command);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_FALSE(result.err.empty());
        // The directory starts empty, so even a lock file or an empty subdirectory left behind by
        // the refused run would fail this.
        EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    }
}

TEST_F(update_command_test, WeakEtagsSurviveTheListAndTheSecondRunAsksOnlyHead) {
    test_support::write_bytes(home.file("settings.xml"),
                              "<settings><download auto_release=\"true\" /></settings>\n");
    // One worker: the second feed's HEAD follows the first feed's GET on the same handle.
    const std::string list = home.file("list.opml");
    // The query makes two feeds with different addresses out of one route, because httplib matches
    // a route by the path without the query.
    test_support::write_bytes(
        list, feed_list({{"A", server.url("/tagged?a")}, {"B", server.url("/tagged?b")}}));
    auto result = test_support::run({ORVIK_TOOL_PATH, "update", list, "--threads", "1"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("updated 2, unchanged 0"), std::string::npos) << result.out;
    // The tag contains quotes, which must be stored as &quot; to stay inside the attribute. The
    // text searched for stops before the closing quote of the tag.
    EXPECT_NE(test_support::read_bytes(list).find("ETag=\"W/&quot;t-1\""), std::string::npos);

    result = test_support::run({ORVIK_TOOL_PATH, "update", list, "--threads", "1"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The second run reads the tags back from the list file. A tag damaged by the escaping, or one
    // asked for without gzip, would not match and the feeds would count as updated.
    EXPECT_NE(result.out.find("updated 0, unchanged 2"), std::string::npos) << result.out;
}

TEST_F(update_command_test, ADamagedListIsUpdatedAsFarAsItGoesKeptAndReported) {
    const std::string whole =
        feed_list({{"Good", server.url("/feed")}, {"Cut", server.url("/feed")}});
    // title="Cut" is 11 characters long, so adding 12 keeps the space after it as well. The text
    // breaks off inside the second outline, before its xmlUrl, while the first feed is complete.
    const std::string damaged = whole.substr(0, whole.find("title=\"Cut\"") + 12);
    const std::string list = home.file("list.opml");
    test_support::write_bytes(list, damaged);
    const auto result = test_support::run({ORVIK_TOOL_PATH, "update", list});
    // The one readable feed is updated, yet the code is 1, so a script can notice that the list
    // lost something.
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find("«list.opml» повреждён"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("«list.opml.damaged»"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("updated 1, unchanged 0, failed 0"), std::string::npos) << result.out;
    // The damaged bytes are kept exactly as they were, since list.opml itself is replaced by a
    // complete document holding only what could be read.
    EXPECT_EQ(test_support::read_bytes(list + ".damaged"), damaged);
    const std::string saved = test_support::read_bytes(list);
    EXPECT_NE(saved.find("count=\"1\""), std::string::npos) << saved;
    EXPECT_TRUE(saved.ends_with("</opml>\r\n")) << saved;
}

TEST_F(update_command_test, FeedsBeforeASilentServerAreStoredWhileItKeepsTheRunWaiting) {
    // Accepts connections and never answers; one worker meets it after the fast feeds.
    int silent_port = 0;
    const int silent = net_test::listen_on_loopback(silent_port);
    std::vector<int> accepted;
    std::thread accepting([&] {
        for (int connection; (connection = ::accept(silent, nullptr, nullptr)) >= 0;)
            accepted.push_back(connection);
    });
    const std::vector<std::string> fast = {server.url("/feed?1"), server.url("/feed?2"),
                                           server.url("/feed?3")};
    const std::string list = home.file("list.opml");
    test_support::write_bytes(
        list, feed_list({{"One", fast[0]},
                         {"Two", fast[1]},
                         {"Three", fast[2]},
                         {"Silent", "http://127.0.0.1:" + std::to_string(silent_port) + "/"}}));
    test_support::command_result result;
    std::thread update([&] {
        result = test_support::run({ORVIK_TOOL_PATH, "update", list, "--threads", "1"});
    });
    const auto all_stored = [&] {
        return std::all_of(fast.begin(), fast.end(), [&](const std::string& url) {
            return std::filesystem::exists(home.file("rss/" + document_file_name(url))) &&
                   std::filesystem::exists(home.file("html/" + page_file_name(url)));
        });
    };
    // Well inside the silent server's time-out of a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!all_stored() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(all_stored()) << "the documents waited for the silent server";
    // Hangs up, so that the run ends now.
    ::shutdown(silent, SHUT_RDWR);
    accepting.join();
    for (const int connection : accepted)
        ::close(connection);
    ::close(silent);
    update.join();
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_NE(result.out.find("updated 3, unchanged 0, failed 1"), std::string::npos) << result.out;
}

// Two downloads of one feed, the second bringing one item more: a later search for new
// items finds only that one, from the marks the update stored, in another process.
TEST_F(update_command_test, SearchForNewItemsFindsWhatTheLastUpdateBrought) {
    test_support::write_bytes(home.file("feeds.opml"),
                              feed_list({{"Growing", server.url("/growing")}}));
    ASSERT_EQ(test_support::run({ORVIK_TOOL_PATH, "update"}).exit_code, 0);
    growing = true;
    ASSERT_EQ(test_support::run({ORVIK_TOOL_PATH, "update"}).exit_code, 0);

    const auto every = test_support::run({ORVIK_TOOL_PATH, "search", "linux"});
    EXPECT_NE(every.out.find("Old"), std::string::npos) << every.out;
    const auto fresh = test_support::run({ORVIK_TOOL_PATH, "search", "linux", "--new-only"});
    ASSERT_EQ(fresh.exit_code, 0) << fresh.err;
    EXPECT_NE(fresh.out.find("Fresh"), std::string::npos) << fresh.out;
    EXPECT_EQ(fresh.out.find("Old"), std::string::npos) << fresh.out;
}

} // namespace

// The command line speaks the desktop's language; the list keeps the Russian failure it
// always kept, with its code beside it.
TEST_F(update_command_test, SpeaksTheDesktopsLanguage) {
    struct case_t {
        const char* lang;
        const char* updated;
        const char* unchanged;
        const char* failed;
    };
    const case_t cases[] = {
        {"en_US.UTF-8", "T\tupdated\tUpdated. (", "T\tunchanged\tThe feed has not changed.\n",
         "R\tfailed\tCould not connect to the server.\n"},
        {"ru_RU.UTF-8", "T\tupdated\tОбновлено. (", "T\tunchanged\tКанал не обновлялся.\n",
         "R\tfailed\tНе удалось соединиться с сервером.\n"},
        {"C", "T\tupdated\tОбновлено. (", "T\tunchanged\tКанал не обновлялся.\n",
         "R\tfailed\tНе удалось соединиться с сервером.\n"},
    };
    // A feed whose tag did not change is left after its HEAD: "unchanged".
    test_support::write_bytes(home.file("settings.xml"),
                              "<settings><download auto_release=\"true\" /></settings>\n");
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        ::unsetenv(name);
    const char* was = std::getenv("LANG");
    const std::string old_lang = was ? was : "";
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(net_test::free_loopback_port()) + "/feed";
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.lang);
        ::setenv("LANG", c.lang, 1);
        const std::string list = home.file(std::string("list-") + c.lang + ".opml");
        test_support::write_bytes(
            list, feed_list({{"T", server.url("/tagged?") + c.lang}, {"R", refused}}));
        const auto first = test_support::run({ORVIK_TOOL_PATH, "update", list});
        EXPECT_NE(first.out.find(c.updated), std::string::npos) << first.out << first.err;
        EXPECT_NE(first.out.find(c.failed), std::string::npos) << first.out << first.err;
        const auto second = test_support::run({ORVIK_TOOL_PATH, "update", list});
        EXPECT_NE(second.out.find(c.unchanged), std::string::npos) << second.out << second.err;
        const std::string stored = test_support::read_bytes(list);
        EXPECT_NE(stored.find("lastFailure=\"" + ansi("Не удалось соединиться с сервером.") +
                              "\" lastFailureCode=\"cannot_connect\""),
                  std::string::npos)
            << stored;
    }
    if (was)
        ::setenv("LANG", old_lang.c_str(), 1);
    else
        ::unsetenv("LANG");
}
