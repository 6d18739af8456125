// What a feed's server sees of the downloads: every GET asks with the validators of the last
// answer, a 304 costs nothing, and a server that asks to be left alone (429 or 503 with
// Retry-After) is left alone until then. Real servers on 127.0.0.1.

#include "download_harness.h"
#include "local_servers.h"

#include "content/date_time.h"
#include "feeds/feed_tree_look.h"
#include "net/download_checks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <mutex>

using namespace orvik;
using namespace std::chrono_literals;

namespace {

using net_test::download_harness;
using net_test::local_server;
namespace image = orvik::tree_image;

constexpr const char* feed_type = "application/rss+xml";
constexpr const char* served_modified = "Tue, 15 Dec 2026 06:00:00 GMT";

std::string rss(int items) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
                       "<title>Local</title><link>http://example.org/</link>";
    for (int i = 0; i < items; ++i)
        text += "<item><title>Item " + std::to_string(i) + "</title><link>http://example.org/" +
                std::to_string(i) + "</link></item>";
    return text + "</channel></rss>\n";
}

// The inode of a stored file: a file written again is a new one (written aside, renamed).
ino_t inode_of(const std::string& path) {
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 ? facts.st_ino : 0;
}

// A static file server as nginx or Apache is one: it answers a GET whose validators match
// with a 304, and records what each GET asked with.
class static_feed_server {
public:
    // `etag_name` and `modified_name` name the headers as the server spells them; "" sends
    // none.
    static_feed_server(std::string etag_name, std::string modified_name)
        : etag_name_(std::move(etag_name)), modified_name_(std::move(modified_name)) {
        server_.routes().Get(
            "/feed", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex_);
                if (!etag_name_.empty())
                    response.set_header(etag_name_, "W/\"v1\"");
                if (!modified_name_.empty())
                    response.set_header(modified_name_, served_modified);
                const validators sent{request.get_header_value("If-None-Match"),
                                      request.get_header_value("If-Modified-Since")};
                if (request.method == "GET")
                    asked_.push_back(sent);
                const bool same_tag = !etag_name_.empty() && sent.etag == "W/\"v1\"";
                const bool same_date = !modified_name_.empty() && sent.modified == served_modified;
                if (same_tag || (sent.etag.empty() && same_date)) {
                    response.status = 304;
                    return;
                }
                response.set_content(rss(2), feed_type);
            });
        server_.start();
    }
    std::string url() const { return server_.url("/feed"); }

    struct validators {
        std::string etag, modified;
        bool operator==(const validators&) const = default;
    };
    std::vector<validators> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    std::string etag_name_, modified_name_;
    std::mutex mutex_;
    std::vector<validators> asked_;
    local_server server_;
};

TEST(polite_requests, EveryGetAsksWithTheLastAnswersValidatorsAndA304CostsNothing) {
    struct case_t {
        const char* what;
        const char* etag_name;
        const char* modified_name;
        bool change_test;
        static_feed_server::validators second_get;
    };
    const case_t cases[] = {
        {"tag and date", "ETag", "Last-Modified", false, {"W/\"v1\"", served_modified}},
        {"date only", "", "Last-Modified", false, {"", served_modified}},
        {"tag only", "ETag", "", false, {"W/\"v1\"", ""}},
        // HTTP/2 spells every header name in lower case.
        {"lower-case names", "etag", "last-modified", false, {"W/\"v1\"", served_modified}},
        // A date later than the last download makes the header test go on to a GET, which
        // asks all the same.
        {"change test on", "", "Last-Modified", true, {"", served_modified}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        download_harness harness;
        harness.values().download_auto_release = c.change_test;
        static_feed_server server(c.etag_name, c.modified_name);
        auto* node = harness.add_feed("Local", server.url());
        ASSERT_TRUE(harness.download({node}));
        ASSERT_EQ(node->image(), image::new_items);
        const auto& record = download_harness::record(node);
        EXPECT_EQ(record.lastModified.value(), *c.modified_name ? served_modified : "");
        const std::string document = harness.document_path(server.url());
        const std::string page = harness.page_path(server.url());
        const ino_t document_inode = inode_of(document);
        const ino_t page_inode = inode_of(page);

        if (c.change_test)
            download_harness::record(node).dateModified = "01.12.2026 00:00:00";
        ASSERT_TRUE(harness.download({node}));
        const auto asked = server.asked();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0], (static_feed_server::validators{})) << "nothing to ask with yet";
        EXPECT_EQ(asked[1], c.second_get);
        EXPECT_EQ(download_harness::record(node).status, ansi("Канал не обновлялся."));
        EXPECT_EQ(node->image(), image::new_items) << "its items were not read yet";
        EXPECT_EQ(inode_of(document), document_inode) << "a 304 writes no document";
        EXPECT_EQ(inode_of(page), page_inode) << "nor a page";
    }
}

// A server sending validators of 20 KB gets none of them back: it would refuse such a
// request for its size, and the feed would never be read again.
TEST(polite_requests, ValidatorsTooLongAreNeitherKeptNorSentBack) {
    const std::string huge_tag = "\"" + std::string(20000, 't') + "\"";
    const std::string huge_date = std::string(served_modified) + std::string(20000, ' ') + "x";
    std::mutex lock;
    std::vector<std::string> asked;
    local_server server;
    server.routes().Get("/feed", [&](const httplib::Request& request, httplib::Response& response) {
        if (request.method == "GET") {
            std::lock_guard held(lock);
            asked.push_back(request.get_header_value("If-None-Match") + "|" +
                            request.get_header_value("If-Modified-Since"));
        }
        if (request.get_header_value("If-None-Match").size() +
                request.get_header_value("If-Modified-Since").size() >
            4096) {
            response.status = 431;
            return;
        }
        response.set_header("ETag", huge_tag);
        response.set_header("Last-Modified", huge_date);
        response.set_content(rss(2), feed_type);
    });
    server.start();
    for (const bool change_test : {false, true}) {
        SCOPED_TRACE(change_test ? "with the header test" : "without the header test");
        download_harness harness;
        harness.values().download_auto_release = change_test;
        auto* node = harness.add_feed("Local", server.url("/feed"));
        for (int download = 0; download < 2; ++download) {
            ASSERT_TRUE(harness.download({node}));
            const auto& record = download_harness::record(node);
            EXPECT_EQ(record.status.rfind(ansi("Обновлено."), 0), 0u) << record.status;
            EXPECT_FALSE(record.ETag.has_content());
            EXPECT_FALSE(record.lastModified.has_content());
        }
    }
    std::lock_guard held(lock);
    ASSERT_EQ(asked.size(), 4u);
    for (const std::string& validators : asked)
        EXPECT_EQ(validators, "|");
}

TEST(polite_requests, AForcedDownloadOrAMissingDocumentAsksForTheWholeDocument) {
    download_harness harness;
    static_feed_server server("ETag", "Last-Modified");
    auto* node = harness.add_feed("Local", server.url());
    ASSERT_TRUE(harness.download({node}));

    download_harness::record(node).force = true;
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(server.asked().back(), (static_feed_server::validators{}));
    EXPECT_EQ(download_harness::record(node).status.rfind(ansi("Обновлено."), 0), 0u);

    // A 304 would leave nothing to show.
    std::filesystem::remove(harness.document_path(server.url()));
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(server.asked().back(), (static_feed_server::validators{}));
    EXPECT_TRUE(std::filesystem::exists(harness.document_path(server.url())));
}

TEST(polite_requests, ValidatorsFromTheListGoOutOnlyAsOneHeaderEach) {
    struct case_t {
        std::string etag;
        std::string modified;
        std::vector<std::string> headers;
    };
    const std::string longest(orvik::longest_validator, 'a');
    const std::string too_long(orvik::longest_validator + 1, 'a');
    const case_t cases[] = {
        {"abc", "", {"If-None-Match: \"abc\""}},
        {"W/&quot;abc", "", {"If-None-Match: W/\"abc\""}},
        {"", "Tue, 15 Dec 2026 06:00:00 GMT", {"If-Modified-Since: Tue, 15 Dec 2026 06:00:00 GMT"}},
        {"a", "b", {"If-None-Match: \"a\"", "If-Modified-Since: b"}},
        // A list from elsewhere could smuggle a header of its own in.
        {"abc\r\nX-Evil: 1", "b\nX-Evil: 1", {}},
        {"&quot;&quot;", "", {}},
        {"caf\xe9", "", {}},
        // A list from elsewhere, or a server, could make every request too large for it.
        {longest, longest, {"If-None-Match: \"" + longest + "\"", "If-Modified-Since: " + longest}},
        {too_long, too_long, {}},
        {std::string(100000, 'a'), std::string(100000, 'b'), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvik::conditional_headers(c.etag, c.modified), c.headers) << c.etag;
}

TEST(polite_requests, RetryAfterSetsTheMomentOfTheNextRequest) {
    const auto now = std::chrono::system_clock::from_time_t(1797400000); // 16.12.2026 05:46:40 UTC
    struct case_t {
        long status;
        const char* header;
        std::optional<std::chrono::seconds> wait;
    };
    const case_t cases[] = {
        {429, "120", 120s},
        {503, " 30 ", 30s},
        {429, "999999999", std::chrono::seconds(orvik::longest_retry_wait)},
        {429, "99999999999999999999999", std::chrono::seconds(orvik::longest_retry_wait)},
        {503, "Wed, 16 Dec 2026 06:46:40 GMT", 3600s}, // an HTTP date an hour ahead
        // Dates far ahead wait no longer than such counts, also past what clocks hold.
        {503, "Fri, 31 Dec 9999 23:59:59 GMT", std::chrono::seconds(orvik::longest_retry_wait)},
        {429, "31 Dec 99999999 23:59:59 GMT", std::chrono::seconds(orvik::longest_retry_wait)},
        {429, "Thu, 01 Jan 999999999999 00:00:00 GMT",
         std::chrono::seconds(orvik::longest_retry_wait)},
        {503, "Wed, 16 Dec 2026 05:00:00 GMT", std::nullopt}, // past
        {429, "", std::nullopt},
        {429, "0", std::nullopt},
        {429, "-5", std::nullopt},
        {429, "soon", std::nullopt},
        {500, "120", std::nullopt}, // only these two statuses mean "later"
        {404, "120", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto until = orvik::retry_after_moment(c.status, c.header, now);
        ASSERT_EQ(until.has_value(), c.wait.has_value()) << c.status << " " << c.header;
        if (c.wait) {
            EXPECT_EQ(*until - now, *c.wait) << c.header;
        }
    }
}

TEST(polite_requests, AServerThatAsksToWaitIsNotAskedAgainBeforeThen) {
    struct case_t {
        int status;
        const char* retry_after;
        bool waits;
        bool change_test = false; // the HEAD is the request that hears it
    };
    const case_t cases[] = {
        {429, "120", true}, {503, "3600", true},      {429, "", false},
        {503, "0", false},  {429, "120", true, true}, {503, "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.retry_after +
                     (c.change_test ? " change test" : ""));
        download_harness harness;
        harness.values().download_auto_release = c.change_test;
        std::atomic<bool> busy{false};
        std::atomic<int> requests{0};
        local_server server;
        server.routes().Get("/feed", [&](const httplib::Request&, httplib::Response& response) {
            ++requests;
            if (busy) {
                response.status = c.status;
                if (*c.retry_after)
                    response.set_header("Retry-After", c.retry_after);
                response.set_content("slow down", "text/plain");
                return;
            }
            response.set_content(rss(2), feed_type);
        });
        server.start();
        auto* node = harness.add_feed("Local", server.url("/feed"));
        ASSERT_TRUE(harness.download({node}));
        const std::string stored =
            test_support::read_bytes(harness.document_path(server.url("/feed")));

        busy = true;
        ASSERT_TRUE(harness.download({node}));
        const int asked = requests.load();
        auto& record = download_harness::record(node);
        EXPECT_EQ(node->image(), image::failed);
        EXPECT_EQ(test_support::read_bytes(harness.document_path(server.url("/feed"))), stored)
            << "an answer asking to wait replaces nothing";
        EXPECT_EQ(record.retryAfter.has_content(), c.waits);
        if (!c.waits) {
            EXPECT_EQ(record.status, ansi("Ошибка HTTP ") + std::to_string(c.status) + ".");
            ASSERT_TRUE(harness.download({node}));
            EXPECT_GT(requests.load(), asked) << "asked again at the next refresh";
            continue;
        }
        const std::string until = record.retryAfter.value();
        const auto wait =
            *read_date_text(until) - local_date_time(std::chrono::system_clock::now());
        EXPECT_NEAR(wait * 24 * 3600, std::stod(c.retry_after), 5.0);
        const std::string asks_to_wait =
            ansi("Сервер просит не запрашивать канал до ") + until + ".";
        EXPECT_EQ(record.status,
                  ansi("Ошибка HTTP ") + std::to_string(c.status) + ". " + asks_to_wait);

        // Refreshed again, the feed says why it was not asked, in its tool tip too.
        ASSERT_TRUE(harness.download({node}));
        EXPECT_EQ(requests.load(), asked);
        EXPECT_EQ(node->image(), image::failed);
        EXPECT_EQ(record.status, asks_to_wait);
        EXPECT_EQ(orvik::feed_node_tip(*node),
                  node->text() + "\n" + asks_to_wait + ansi("\nПоследняя удачная загрузка: ") +
                      record.lastSuccess.value() + ansi(", ошибок с тех пор: 1."));

        // Once the time has come it is asked, and an answer ends the wait.
        busy = false;
        record.retryAfter =
            format_date_text(local_date_time(std::chrono::system_clock::now()) - 1.0 / 24);
        ASSERT_TRUE(harness.download({node}));
        EXPECT_GT(requests.load(), asked);
        EXPECT_EQ(record.status.rfind(ansi("Обновлено."), 0), 0u);
        EXPECT_FALSE(record.retryAfter.is_set());

        // No server is granted a month: such a date came with a list from elsewhere.
        const int before_month = requests.load();
        record.retryAfter =
            format_date_text(local_date_time(std::chrono::system_clock::now()) + 30);
        ASSERT_TRUE(harness.download({node}));
        EXPECT_GT(requests.load(), before_month);
    }
}

} // namespace
