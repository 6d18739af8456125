// Read marks across orvik-tool update, unread and mark-read, run as programs against a
// server on 127.0.0.1: what is new, what is unread, and what the store keeps.

#include "local_servers.h"

#include "core/instance_lock.h"
#include "reading/read_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

using namespace orvik;

namespace {

std::string rss(const std::string& items) {
    return "<rss version=\"2.0\"><channel><title>T</title>" + items + "</channel></rss>";
}

std::string item(const std::string& guid, const std::string& date) {
    return "<item><title>" + guid + "</title><guid>" + guid + "</guid><pubDate>" + date +
           "</pubDate></item>";
}

class reading_commands_test : public ::testing::Test {
protected:
    void SetUp() override {
        server.routes().Get("/news", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard guard(lock);
            response.set_content(news, "application/rss+xml");
        });
        server.routes().Get("/other", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(rss(item("o1", "Mon, 07 Dec 2026 10:00:00 GMT")),
                                 "application/rss+xml");
        });
        server.start();
        ::setenv("ORVIK_HOME", home.path().c_str(), 1);
        test_support::write_bytes(
            home.file("feeds.opml"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<opml version=\"1.0\"><head>"
            "<title>t</title></head><body><outline title=\"Folder\">"
            "<outline title=\"News &amp; views\" xmlUrl=\"" +
                server.url("/news") + "\"/></outline><outline title=\"Other\" xmlUrl=\"" +
                server.url("/other") + "\"/></body></opml>\r\n");
    }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    void serve(const std::string& document) {
        std::lock_guard guard(lock);
        news = document;
    }
    test_support::command_result tool(std::vector<std::string> args) {
        args.insert(args.begin(), ORVIK_TOOL_PATH);
        return test_support::run(args);
    }
    test_support::command_result update() {
        // Always downloaded: the unchanged tests are not what is tried here.
        return tool({"update"});
    }

    test_support::temp_dir home;
    // Before the server, which stops (its handlers done) before they go.
    std::mutex lock;
    std::string news;
    net_test::local_server server;
};

} // namespace

TEST_F(reading_commands_test, NewByIdentityUnreadCountsAndMarkingRead) {
    serve(rss(item("a", "Wed, 09 Dec 2026 10:00:00 GMT") +
              item("b", "Seg, 24 Set 2018 10:00:00 -0300")));
    ASSERT_EQ(update().exit_code, 0);
    // The first download: every item is new, even one whose date cannot be read.
    EXPECT_NE(test_support::read_bytes(home.file("feeds.opml")).find("countUpdated=\"2\""),
              std::string::npos);
    auto listed = tool({"unread"});
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.out, "2\t2\tNews & views\n1\t1\tOther\n");

    // A back-dated item with a new guid is new; the others are not.
    serve(rss(item("a", "Wed, 09 Dec 2026 10:00:00 GMT") +
              item("b", "Seg, 24 Set 2018 10:00:00 -0300") +
              item("c", "Mon, 01 Jan 2001 00:00:00 GMT")));
    ASSERT_EQ(update().exit_code, 0);
    const std::string list = test_support::read_bytes(home.file("feeds.opml"));
    EXPECT_NE(list.find("count=\"3\" countUpdated=\"1\""), std::string::npos) << list;
    EXPECT_EQ(tool({"unread"}).out, "3\t3\tNews & views\n1\t1\tOther\n");

    const auto marked = tool({"mark-read", "--feed", server.url("/news")});
    EXPECT_EQ(marked.exit_code, 0) << marked.err;
    EXPECT_EQ(tool({"unread"}).out, "0\t3\tNews & views\n1\t1\tOther\n");

    // One more item comes: only it is unread; b and c, gone from the feed, are kept read.
    serve(rss(item("d", "Tue, 01 Jan 2002 00:00:00 GMT") +
              item("a", "Wed, 09 Dec 2026 10:00:00 GMT")));
    ASSERT_EQ(update().exit_code, 0);
    EXPECT_EQ(tool({"unread"}).out, "1\t4\tNews & views\n1\t1\tOther\n");

    EXPECT_EQ(tool({"mark-read", "--all"}).exit_code, 0);
    EXPECT_EQ(tool({"unread"}).out, "0\t4\tNews & views\n0\t1\tOther\n");
}

TEST_F(reading_commands_test, RefusalsChangeNothing) {
    serve(rss(item("a", "Wed, 09 Dec 2026 10:00:00 GMT")));
    ASSERT_EQ(update().exit_code, 0);
    const std::string store = home.file(read_marks_file_name);
    const std::string before = test_support::read_bytes(store);
    ASSERT_FALSE(before.empty());

    const auto unknown = tool({"mark-read", "--feed", "http://127.0.0.1/not-in-the-list"});
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_NE(unknown.err.find("not-in-the-list"), std::string::npos) << unknown.err;
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"mark-read"}, {"mark-read", "--feed"}, {"unread", "x"}})
        EXPECT_EQ(tool(wrong).exit_code, 1);

    {
        // The window runs on the directory: marking waits for it, counting does not.
        const instance_lock window(home.path().string());
        ASSERT_EQ(window.status(), instance_lock::state::acquired);
        const auto refused = tool({"mark-read", "--all"});
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_NE(refused.err.find("in use"), std::string::npos) << refused.err;
        EXPECT_EQ(tool({"unread"}).out, "1\t1\tNews & views\n1\t1\tOther\n");
    }
    EXPECT_EQ(test_support::read_bytes(store), before);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(reading_commands_test, ADamagedStoreKeepsTheListAndIsWrittenClean) {
    serve(rss(item("a", "Wed, 09 Dec 2026 10:00:00 GMT")));
    ASSERT_EQ(update().exit_code, 0);
    ASSERT_EQ(tool({"mark-read", "--all"}).exit_code, 0);
    const std::string store = home.file(read_marks_file_name);
    // A byte of the first feed's block: the second feed's marks still stand.
    std::string damaged = test_support::read_bytes(store);
    ASSERT_GT(damaged.size(), 20u);
    damaged[16] = static_cast<char>(damaged[16] ^ 0x20);
    test_support::write_bytes(store, damaged);

    const auto listed = tool({"unread"});
    EXPECT_EQ(listed.exit_code, 0);
    // The item store keeps the marks that were taken in: the damage costs none of them.
    EXPECT_EQ(listed.out, "0\t1\tNews & views\n0\t1\tOther\n");
    // Said once, as the window says it.
    EXPECT_EQ(occurrences(listed.err, "повреждён"), 1u) << listed.err;
    EXPECT_NE(listed.err.find("read.dat"), std::string::npos) << listed.err;
    const auto marked = tool({"mark-read", "--all"});
    EXPECT_EQ(marked.exit_code, 0);
    EXPECT_EQ(occurrences(marked.err, "повреждён"), 1u) << marked.err;
    EXPECT_EQ(test_support::read_bytes(store + ".damaged"), damaged);
    read_state clean(store);
    EXPECT_EQ(clean.load().how, file_reading::whole);
    EXPECT_EQ(tool({"unread"}).out, "0\t1\tNews & views\n0\t1\tOther\n");
}
