// Feeds that heal themselves, against real servers on 127.0.0.1: a feed that moved for good
// takes its new address after answers over a day, one gone (410) is asked no more, and one
// that keeps failing is asked less and less often.

#include "download_harness.h"
#include "local_servers.h"

#include "content/date_time.h"
#include "feeds/feed_health.h"
#include "feeds/feed_paths.h"
#include "feeds/feed_tree_look.h"
#include "net/download_checks.h"
#include "net/refresh_control.h"
#include "reading/read_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

using namespace orvik;

namespace {

using namespace std::chrono_literals;
using net_test::download_harness;
using net_test::local_server;

constexpr const char* feed_type = "application/rss+xml";

std::string rss(const std::string& extra = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
           "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>"
           "<title>Local</title><link>http://127.0.0.1/</link>" +
           extra +
           "<item><title>One</title><link>http://127.0.0.1/1</link></item>"
           "<item><title>Two</title><link>http://127.0.0.1/2</link></item></channel></rss>\n";
}

const orvik::clock::time_point start = std::chrono::sys_days{std::chrono::year{2026} / 12 / 1};

class feed_health_test : public ::testing::Test {
protected:
    fixed_clock time{start};
    download_harness harness{1, time};
    local_server server;
    std::atomic<int> old_asked{0}, new_asked{0};

    feed_t& record(platform::tree_node* node) { return download_harness::record(node); }
    // One refresh at `days` after the start.
    void refresh_at(platform::tree_node* node, double days) {
        time.set(start + std::chrono::duration_cast<orvik::clock::time_point::duration>(
                             std::chrono::duration<double, std::ratio<86400>>(days)));
        ASSERT_TRUE(harness.download({node}));
    }
};

TEST_F(feed_health_test, OnlyPermanentRedirectsToAFeedOverADayMoveIt) {
    const struct {
        const char* name;
        int status;
        const char* target; // what the new address serves
        std::vector<double> days;
        bool moves;
    } cases[] = {
        {"301 three times over a day", 301, "feed", {0, 0.5, 1.0}, true},
        {"308 three times over a day", 308, "feed", {0, 0.6, 1.2}, true},
        {"301 three times within a day", 301, "feed", {0, 0.3, 0.6}, false},
        {"301 twice over two days", 301, "feed", {0, 2}, false},
        {"302 over a week", 302, "feed", {0, 3, 7}, false},
        {"307 over a week", 307, "feed", {0, 3, 7}, false},
        {"301 to a web page", 301, "page", {0, 1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        download_harness harness(1, time);
        local_server server;
        const int status = c.status;
        server.routes().Get("/old",
                            [&, status](const httplib::Request&, httplib::Response& response) {
                                response.status = status;
                                response.set_header("Location", "/new/feed.xml");
                            });
        const bool page = std::string(c.target) == "page";
        server.routes().Get(
            "/new/feed.xml", [page](const httplib::Request&, httplib::Response& response) {
                if (page)
                    response.set_content("<html><head><title>Welcome</title></head><body/></html>",
                                         "text/html");
                else
                    response.set_content(rss(), feed_type);
            });
        server.start();
        const std::string old_address = server.url("/old");
        const std::string new_address = server.url("/new/feed.xml");
        platform::tree_node* node = harness.add_feed("Local", old_address);
        const std::string old_name = feed_file_name(record(node));
        for (const double day : c.days) {
            time.set(start + std::chrono::duration_cast<orvik::clock::time_point::duration>(
                                 std::chrono::duration<double, std::ratio<86400>>(day)));
            ASSERT_TRUE(harness.download({node}));
        }
        EXPECT_EQ(record(node).xmlUrl.value(), c.moves ? new_address : old_address);
        if (!c.moves)
            continue;
        // Files and read marks go with the feed.
        const std::string new_name = feed_file_name(record(node));
        EXPECT_TRUE(std::filesystem::exists(harness.program.paths().document_path_named(new_name)));
        EXPECT_FALSE(
            std::filesystem::exists(harness.program.paths().document_path_named(old_name)));
        EXPECT_TRUE(harness.program.reading.knows(new_name));
        EXPECT_FALSE(harness.program.reading.knows(old_name));
        const std::string from_to = ansi(": с ") + old_address + ansi(" на ") + new_address;
        EXPECT_NE(feed_node_tip(*node).find(from_to), std::string::npos) << feed_node_tip(*node);
        EXPECT_TRUE(
            harness.events.logged("Адрес канала изменён: с " + old_address + " на " + new_address));
    }
}

TEST_F(feed_health_test, AFeedNamingItsNewAddressMovesThereLikeARedirect) {
    server.routes().Get("/old.xml", [&](const httplib::Request&, httplib::Response& response) {
        old_asked++;
        response.set_content(
            rss("<itunes:new-feed-url> " + server.url("/new.xml") + " </itunes:new-feed-url>"),
            feed_type);
    });
    server.routes().Get("/new.xml", [&](const httplib::Request&, httplib::Response& response) {
        new_asked++;
        response.set_content(rss(), feed_type);
    });
    server.start();
    platform::tree_node* node = harness.add_feed("Local", server.url("/old.xml"));
    refresh_at(node, 0);
    refresh_at(node, 1);
    EXPECT_EQ(record(node).xmlUrl.value(), server.url("/old.xml"));
    refresh_at(node, 2);
    EXPECT_EQ(record(node).xmlUrl.value(), server.url("/new.xml"));
    refresh_at(node, 3);
    EXPECT_EQ(old_asked.load(), 3);
    EXPECT_EQ(new_asked.load(), 1);
    EXPECT_FALSE(record(node).movedTo.is_set());
}

TEST_F(feed_health_test, AGoneFeedIsNotAskedAgainUntilTheCommandAsksItOnce) {
    int status = 410;
    server.routes().Get("/feed", [&](const httplib::Request&, httplib::Response& response) {
        old_asked++;
        if (status == 200)
            response.set_content(rss(), feed_type);
        else
            response.status = status;
    });
    server.start();
    platform::tree_node* node = harness.add_feed("Local", server.url("/feed"));
    record(node).interval = std::string("0,04166666666667"); // an hour
    refresh_at(node, 0);
    const std::string since = format_date_text(local_date_time(start));
    EXPECT_EQ(record(node).goneSince.value(), since);
    EXPECT_NE(feed_node_tip(*node).find(ansi("Канала больше нет (410 Gone) с ") + since),
              std::string::npos);

    // Neither a refresh nor the schedule asks it.
    refresh_at(node, 1);
    refresh_control refresh(harness.parts());
    EXPECT_EQ(refresh.scheduler_tick(), 0u);
    EXPECT_EQ(old_asked.load(), 1);
    EXPECT_NE(record(node).status.find(since), std::string::npos);

    // Asked once more, still gone: gone since the first time.
    time.set(start + 48h);
    refresh.ask_again({node});
    ASSERT_TRUE(harness.wait_for_workers());
    EXPECT_EQ(old_asked.load(), 2);
    EXPECT_EQ(record(node).goneSince.value(), since);
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(old_asked.load(), 2);

    // Back again: no longer gone.
    status = 200;
    refresh.ask_again({node});
    ASSERT_TRUE(harness.wait_for_workers());
    EXPECT_EQ(old_asked.load(), 3);
    EXPECT_FALSE(is_gone(record(node)));
    EXPECT_EQ(feed_node_tip(*node), node->text());
}

TEST_F(feed_health_test, AFailingFeedIsScheduledLessOftenAndSaysSinceWhenItFails) {
    int status = 200;
    server.routes().Get("/feed", [&](const httplib::Request&, httplib::Response& response) {
        old_asked++;
        if (status == 200)
            response.set_content(rss(), feed_type);
        else
            response.status = status;
    });
    server.start();
    platform::tree_node* node = harness.add_feed("Local", server.url("/feed"));
    record(node).interval = std::string("0,04166666666667"); // an hour
    refresh_at(node, 0);
    const std::string worked = record(node).lastSuccess.value();
    status = 503;
    refresh_control refresh(harness.parts());
    // Failed N times, the next try waits 2^N hours, never more than a day.
    const struct {
        int failures;
        double hours_until_due;
    } steps[] = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 24}, {6, 24}};
    auto now = start + 1h;
    time.set(now);
    ASSERT_TRUE(harness.download({node}));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.failures);
        ASSERT_EQ(failures_in_a_row(record(node)), step.failures);
        EXPECT_NE(feed_node_tip(*node).find(ansi("Последняя удачная загрузка: ") + worked +
                                            ansi(", ошибок с тех пор: ") +
                                            std::to_string(step.failures)),
                  std::string::npos)
            << feed_node_tip(*node);
        const auto due =
            now + std::chrono::duration_cast<orvik::clock::time_point::duration>(
                      std::chrono::duration<double, std::ratio<3600>>(step.hours_until_due));
        time.set(due - 1min);
        EXPECT_EQ(refresh.scheduler_tick(), 0u);
        time.set(due);
        EXPECT_EQ(refresh.scheduler_tick(), 1u);
        ASSERT_TRUE(harness.wait_for_workers());
        now = due;
    }
    status = 200;
    time.set(now + 24h);
    EXPECT_EQ(refresh.scheduler_tick(), 1u);
    ASSERT_TRUE(harness.wait_for_workers());
    EXPECT_EQ(failures_in_a_row(record(node)), 0);
    EXPECT_FALSE(record(node).failedAt.is_set());
}

} // namespace

namespace {

TEST(permanent_move, EveryRedirectOfTheAnswerMustBePermanent) {
    using step = orvikcurl::answer_step;
    const struct {
        const char* name;
        std::vector<step> answers;
        const char* moved; // nullptr: no move
    } cases[] = {
        {"no redirect", {{200, ""}}, nullptr},
        {"one 301", {{301, "http://b.test/feed"}, {200, ""}}, "http://b.test/feed"},
        {"a relative 308", {{308, "../new?x=1"}, {200, ""}}, "http://a.test/new?x=1"},
        {"two permanent", {{301, "/one"}, {308, "//c.test/two"}, {200, ""}}, "http://c.test/two"},
        {"permanent then temporary", {{301, "/one"}, {302, "/two"}, {200, ""}}, nullptr},
        {"temporary then permanent", {{307, "/one"}, {301, "/two"}, {200, ""}}, nullptr},
        {"303", {{303, "/other"}, {200, ""}}, nullptr},
        {"a 301 without a location", {{301, ""}, {200, ""}}, nullptr},
        {"back where it started", {{301, "/dir/feed"}, {200, ""}}, nullptr},
        {"a 304 at the end", {{301, "/moved"}, {304, ""}}, "http://a.test/moved"},
        {"to https", {{301, "https://a.test/dir/feed"}, {200, ""}}, "https://a.test/dir/feed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto moved = permanent_move("http://a.test/dir/feed", c.answers);
        if (c.moved)
            EXPECT_EQ(moved.value_or("(none)"), c.moved);
        else
            EXPECT_FALSE(moved.has_value()) << *moved;
    }
}

TEST(permanent_move, AnHttpsFeedIsNeverMovedToPlainHttp) {
    EXPECT_FALSE(permanent_move("https://a.test/feed", {{301, "http://a.test/feed"}, {200, ""}}));
    EXPECT_EQ(
        permanent_move("https://a.test/feed", {{308, "//b.test/feed"}, {200, ""}}).value_or(""),
        "https://b.test/feed");
}

TEST(permanent_move, OnlyAWebAddressOfPrintableAsciiIsListed) {
    EXPECT_EQ(listed_address("https://b.test/feed?a=1&b=2").value_or(""),
              "https://b.test/feed?a=1&amp;b=2");
    for (const char* refused : {"", "ftp://b.test/feed", "javascript:alert(1)", "http://b.test/a b",
                                "http://b.test/\xE9"})
        EXPECT_FALSE(listed_address(refused).has_value()) << refused;
}

} // namespace
