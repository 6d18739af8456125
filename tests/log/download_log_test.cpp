// The download log on its own (lines, hostile bytes, masking) and fed by real workers
// downloading from a server on 127.0.0.1.

#include "content/ansi.h"
#include "content/date_time.h"
#include "download_harness.h"
#include "local_servers.h"
#include "log/download_log.h"

#include "content/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct counting_observer : orvik::download_log_observer {
    std::string shown;
    std::string status;
    int cleared = 0;
    void lines_appended(std::string_view lines) override { shown += lines; }
    void log_cleared() override {
        ++cleared;
        shown.clear();
    }
    void byte_total_changed(const std::string& text) override { status = text; }
};

struct line_case {
    const char* name;
    std::string message;
    std::vector<std::string> lines;
};

TEST(download_log, turns_each_message_into_lines_with_the_prefix_on_the_first) {
    const std::string prefix = "10:00:00 [2] [Feed] ";
    const std::string megabyte(1 << 20, 'x');
    const std::vector<line_case> cases = {
        {"one line", "GET - Ok.", {prefix + "GET - Ok."}},
        {"report with CR LF", "Head\r\n  a\r\n  b\r\n", {prefix + "Head", "  a", "  b"}},
        {"lone CR and LF", "a\rb\nc", {prefix + "a", "b", "c"}},
        {"NUL and control bytes", std::string("a\0b\x01\x1b", 5), {prefix + "a b  "}},
        {"invalid UTF-8 and windows-1251 bytes kept",
         "\xff\xfe\xc0\x98",
         {prefix + "\xff\xfe\xc0\x98"}},
    };
    for (const auto& c : cases) {
        orvik::download_log log;
        log.append("10:00:00", 2, "Feed", c.message, 0);
        EXPECT_EQ(lines_of(log.text()), c.lines) << c.name;
        EXPECT_EQ(log.line_count(), c.lines.size()) << c.name;
    }

    orvik::download_log log;
    log.append("10:00:00", 2, "Feed", megabyte, 0);
    const auto pieces = lines_of(log.text());
    ASSERT_GT(pieces.size(), 1u) << "a megabyte line is cut for the text area";
    std::size_t total = 0;
    for (const auto& piece : pieces) {
        EXPECT_LE(piece.size(), orvik::download_log::max_line_bytes);
        total += piece.size();
    }
    EXPECT_EQ(total, prefix.size() + megabyte.size()) << "nothing is lost";
}

TEST(download_log, tells_its_window_of_new_lines_the_byte_total_and_clearing) {
    orvik::download_log log;
    counting_observer window;
    log.set_observer(&window);
    log.clear();
    EXPECT_EQ(window.cleared, 0) << "clearing an empty log does nothing";
    log.append("t", 1, "A", "", 10);
    EXPECT_TRUE(log.text().empty()) << "an empty message adds nothing";
    log.append("t", 1, "A", "one", 10);
    log.append("t", 2, "B", "two", 2048);
    EXPECT_EQ(window.shown, "t [1] [A] one\nt [2] [B] two\n");
    EXPECT_EQ(window.status, orvik::ansi("Всего загружено: 2048 байт"));
    EXPECT_EQ(log.status_text(), window.status);
    log.clear();
    EXPECT_EQ(window.cleared, 1);
    EXPECT_TRUE(log.text().empty());
    EXPECT_EQ(log.status_text(), orvik::ansi("Всего загружено: 2048 байт"))
        << "the total is the run's, not the log's";
}

TEST(download_log, masks_credentials_in_addresses_and_every_known_secret) {
    const std::vector<std::pair<std::string, std::string>> addresses = {
        {"URL: http://user:pa55@host/feed", "URL: http://***@host/feed"},
        {"https://u@h:8080/x?y=@z", "https://***@h:8080/x?y=@z"},
        {"proxy http://a:b@p:3128 and ftp://c:d@e", "proxy http://***@p:3128 and ftp://***@e"},
        {"mail me@host, path /a@b", "mail me@host, path /a@b"},
        {"http://host/feed@2", "http://host/feed@2"},
    };
    for (const auto& [text, expected] : addresses)
        EXPECT_EQ(orvik::without_address_credentials(text), expected) << text;
    EXPECT_EQ(orvik::without_authorization_values("Host: h\nauthorization: Basic Zm9vOmJhcg==\r\n"
                                                  "Proxy-Authorization: Basic eDp5\nX: 1"),
              "Host: h\nauthorization: ***\r\nProxy-Authorization: ***\nX: 1");

    orvik::download_log log;
    log.set_secrets({"", "s3cret", "s3cret-longer"});
    log.append("t", 1, "A", "echo: s3cret-longer / s3cret", 0);
    EXPECT_EQ(log.text(), "t [1] [A] echo: *** / ***\n");
}

// A worker's line carries the time of day of the program's clock, not the system's.
TEST(download_log, a_long_log_keeps_its_newest_lines_within_the_bound) {
    orvik::download_log log;
    const std::string line(1000, 'x');
    const std::size_t lines = 5 * orvik::download_log::kept_bytes / line.size();
    for (std::size_t i = 0; i < lines; ++i)
        log.append("12:00:00", 0, "F", std::to_string(i) + " " + line, 0);
    EXPECT_LE(log.text().size(), 2 * orvik::download_log::kept_bytes);
    EXPECT_GE(log.text().size(), orvik::download_log::kept_bytes);
    EXPECT_EQ(log.text().find("[F] 0 "), std::string::npos) << "the oldest lines went";
    EXPECT_NE(log.text().find("[F] " + std::to_string(lines - 1) + " "), std::string::npos);
    EXPECT_EQ(log.text().rfind("12:00:00 [0] [F] ", 0), 0u) << "whole lines only";
    EXPECT_EQ(log.line_count(),
              static_cast<std::size_t>(std::count(log.text().begin(), log.text().end(), '\n')));
}

TEST(download_log, worker_lines_are_stamped_by_the_logs_clock) {
    const orvik::fixed_clock::time_point at{std::chrono::hours(24 * 365 * 20)};
    orvik::fixed_clock time(at);
    orvik::download_log log(time);
    log.worker_line(2, "A", "GET - Ok.");
    EXPECT_EQ(log.text(), orvik::local_time_of_day_text(at) + " [2] [A] GET - Ok.\n");
}

// The server answers every request with its feed; the log is the session's own, fed the
// way the window feeds it.
struct logged_events : net_test::recorded_events {
    orvik::download_log* log = nullptr;
    bool log_enabled() const override { return log->run_begins(); }
    void log_line(int index, const std::string& caption, const std::string& text) override {
        log->worker_line(index, caption, text);
    }
    void run_finished() override { log->run_ended(); }
};

class logged_downloads : public ::testing::Test {
protected:
    void SetUp() override {
        server.routes().Get(
            R"(/feed/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
                response.set_header("ETag", "\"e\"");
                response.set_content("<rss><channel><title>T" + request.matches[1].str() +
                                         "</title><item><title>i</title></item></channel></rss>",
                                     "application/rss+xml");
            });
        server.start();
        events.log = &harness.program.log;
        harness.program.connect_downloads(harness.dispatcher, &events);
    }
    std::vector<platform::tree_node*> feeds(int count, const std::string& prefix = "/feed/") {
        std::vector<platform::tree_node*> nodes;
        for (int i = 0; i < count; ++i)
            nodes.push_back(
                harness.add_feed("F" + std::to_string(i), server.url(prefix + std::to_string(i))));
        return nodes;
    }

    net_test::local_server server;
    net_test::download_harness harness{3};
    logged_events events;
};

TEST_F(logged_downloads, keeps_each_workers_lines_in_the_order_it_wrote_them) {
    harness.program.log.set_enabled(true);
    ASSERT_TRUE(harness.download(feeds(6)));
    const auto lines = lines_of(harness.program.log.text());
    // Each feed's own lines keep the order of a download: request, answer, statistics, end.
    for (int i = 0; i < 6; ++i) {
        const std::string tag = "[F" + std::to_string(i) + "] ";
        std::vector<std::string> steps;
        for (const auto& line : lines)
            if (const auto at = line.find(tag); at != std::string::npos && at < 40)
                for (const char* step : {"GET...", "GET - Ok.", "Html header:", "Готово."})
                    if (line.find(orvik::ansi(step)) != std::string::npos)
                        steps.push_back(step);
        ASSERT_GE(steps.size(), 3u) << tag;
        EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 3),
                  (std::vector<std::string>{"GET...", "GET - Ok.", "Html header:"}))
            << tag;
    }
    EXPECT_NE(harness.program.log.text().find("ETag : \"e\""), std::string::npos)
        << "the response headers are in the report";
    EXPECT_NE(harness.program.log.status_text().find(orvik::ansi("Всего загружено: ")),
              std::string::npos);
    EXPECT_EQ(harness.program.log.status_text().find(orvik::ansi("Всего загружено: 0 ")),
              std::string::npos);
}

// The log explains the last refresh even when nobody asked for it before: with the switch
// off each refresh replaces the one before, with it on they add up.
TEST_F(logged_downloads, keeps_the_last_refresh_always_and_every_refresh_with_the_switch_on) {
    orvik::download_log& log = harness.program.log;
    ASSERT_FALSE(log.enabled());
    const auto holds = [&](const std::string& title) {
        return log.text().find("[" + title + "] ") != std::string::npos;
    };
    int feeds_made = 0;
    const auto refresh = [&](const std::string& title) {
        platform::tree_node* node =
            harness.add_feed(title, server.url("/feed/" + std::to_string(++feeds_made)));
        return harness.download({node});
    };
    ASSERT_TRUE(refresh("first"));
    EXPECT_TRUE(holds("first")) << log.text();
    ASSERT_TRUE(refresh("second"));
    EXPECT_TRUE(holds("second"));
    EXPECT_FALSE(holds("first")) << "only the last refresh is kept";

    log.set_enabled(true);
    ASSERT_TRUE(refresh("third"));
    EXPECT_TRUE(holds("second"));
    EXPECT_TRUE(holds("third"));
}

TEST_F(logged_downloads, shows_no_password_of_a_feed_the_server_or_the_proxy) {
    const std::string feed_password = "feed-pw-5512", server_password = "server-pw-7781",
                      proxy_password = "proxy-pw-9934";
    // The server echoes what it was sent, as a broken or hostile one might.
    server.routes().Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
        std::string text;
        for (const auto& [name, value] : request.headers)
            text += name + ": " + value + "\n";
        response.set_content(text + request.target, "text/plain");
    });
    harness.values().download_user = "server-user";
    harness.values().download_password = server_password;
    harness.values().proxy_user = "proxy-user";
    harness.values().proxy_password = proxy_password;
    auto* own = harness.add_feed("Own", "http://feed-user:" + feed_password + "@127.0.0.1:" +
                                            std::to_string(server.port()) + "/echo");
    harness.record(own).user = "feed-user";
    harness.record(own).password = feed_password;
    auto* shared = harness.add_feed("Shared", server.url("/feed/1"));
    harness.list.attach(&harness.tree);
    harness.program.log.set_enabled(true);
    ASSERT_TRUE(harness.download({own, shared}));
    // Through a proxy that is not there: its address and credentials reach the error texts.
    harness.values().proxy_enabled = true;
    harness.values().proxy_adress = "127.0.0.1";
    harness.values().proxy_port = std::to_string(net_test::free_loopback_port());
    ASSERT_TRUE(harness.download({shared}));

    const std::string& text = harness.program.log.text();
    ASSERT_FALSE(text.empty());
    for (const auto& secret : {feed_password, server_password, proxy_password})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
}

} // namespace
