// The download worker against real servers on 127.0.0.1: the unchanged tests by headers and
// by the first bytes, the outcomes of odd answers, stopping, and credentials.

#include "download_harness.h"
#include "local_servers.h"

#include "content/date_time.h"
#include "content/entities.h"
#include "feeds/feed_tree_look.h"
#include "net/download_checks.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using namespace orvik;

namespace {

using namespace std::chrono_literals;
using net_test::download_harness;
using net_test::local_server;
namespace image = orvik::tree_image;

constexpr const char* feed_type = "application/rss+xml"; // httplib never compresses it

// An empty build_date leaves the element out. The padding stands between the channel's date and
// the items, so with 200000 bytes of it the date lies in the first 1000 bytes and the items far
// behind. The items differ by number and link but share one date, and two calls with the same
// arguments give the same document.
std::string rss(const std::string& build_date, int items, size_t padding = 0) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
                       "<title>Local</title><link>http://example.org/</link>";
    if (!build_date.empty())
        text += "<lastBuildDate>" + build_date + "</lastBuildDate>";
    text += "<description>" + std::string(padding, 'x') + "</description>";
    for (int i = 0; i < items; ++i)
        text += "<item><title>Item " + std::to_string(i) + "</title><link>http://example.org/" +
                std::to_string(i) +
                "</link><pubDate>Mon, 14 Dec 2026 10:00:00 GMT</pubDate></item>";
    return text + "</channel></rss>\n";
}

// Counts the requests of each method.
struct request_counter {
    // Atomic because the handlers count on the server's threads while the test reads and resets on
    // its own.
    std::atomic<int> heads{0}, gets{0};
    void count(const httplib::Request& request) { (request.method == "HEAD" ? heads : gets)++; }
};

class download_worker_test : public ::testing::Test {
protected:
    download_harness harness;
    local_server server;
    request_counter requests;
    // The last update that the dates in the answers are held against, in the list's own day-first
    // form. 8 December is older and 11 December newer than it.
    const std::string stored_date = "10.12.2026 12:00:00";

    // The tests for an unchanged feed depend on this setting: with it off no HEAD request is sent
    // and the first bytes are not looked at, as ContentTestDoesNotRunWhereItMustNot shows.
    void SetUp() override { harness.values().download_auto_release = true; }

    // Serves `body` at /feed with the given extra headers (also to HEAD requests).
    void serve(const std::string& body, const httplib::Headers& headers = {}) {
        // The body and headers are captured by value because the handler is called long after
        // serve has returned; `this` is there for the counter.
        server.routes().Get(
            "/feed", [=, this](const httplib::Request& request, httplib::Response& response) {
                requests.count(request);
                for (const auto& [name, value] : headers)
                    response.set_header(name, value);
                response.set_content(body, feed_type);
            });
        server.start();
    }
    // Adds a new node with each call, so a loop over cases starts each one with a fresh record
    // although the url stays the same.
    platform::tree_node* feed() { return harness.add_feed("Local", server.url("/feed")); }
    orvik::feed_t& record(platform::tree_node* node) { return download_harness::record(node); }
    std::string status(platform::tree_node* node) { return record(node).status; }
};

TEST_F(download_worker_test, StoresTheDocumentAndItsPageAndUpdatesTheRecord) {
    serve(rss("", 3));
    auto* node = feed();
    // Cleared after the node is added, so the check for modified() further down can only be met by
    // the download itself.
    harness.list.set_modified(false);
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(node->image(), image::new_items);
    EXPECT_EQ(record(node).count.value(), "3");
    EXPECT_EQ(record(node).countUpdated.value(), "3");
    EXPECT_TRUE(read_date_text(record(node).dateModified.value()));
    // The feed had no earlier update, and this fixed date stands in for the missing one.
    EXPECT_EQ(record(node).datePrevious.value(), "01.01.1950 00:00:00");
    EXPECT_EQ(node->text(), "Local [3/3]");
    // rfind with position 0 tests for a prefix; what follows the bracket depends on the run and is
    // left unchecked.
    EXPECT_EQ(status(node).rfind(ansi("Обновлено. ("), 0), 0u);
    EXPECT_TRUE(harness.list.modified());
    // Stored in text mode with one line end added.
    std::string stored = test_support::read_bytes(harness.document_path(server.url("/feed")));
    // The served body ends in `</rss>` and a line feed. Text mode turns that line feed into CR LF,
    // and the added line end makes the second pair.
    EXPECT_NE(stored.find("</rss>\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(harness.page_path(server.url("/feed"))));
    EXPECT_EQ(harness.events.tray.back(), orvik::tray_state::news);
    EXPECT_EQ(harness.events.panel1.back(), ansi("Готово."));
    EXPECT_TRUE(harness.events.logged("Заголовок канала: Local"));
    EXPECT_TRUE(harness.events.logged("Количество переадресаций: 0"));
    EXPECT_FALSE(record(node).force);
}

TEST_F(download_worker_test, AJsonFeedIsStoredWithItsItemsAndNamesTheFeed) {
    serve(test_support::read_bytes(
        test_support::data_file("jsonfeed11-utf8-authors-tags-attachment.json")));
    auto* node = feed();
    record(node).title_from_address = true;
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(node->image(), image::new_items);
    EXPECT_EQ(record(node).count.value(), "2");
    EXPECT_EQ(record(node).title.value(), ansi("Записки садовода"));
    const std::string page = test_support::read_bytes(harness.page_path(server.url("/feed")));
    EXPECT_NE(page.find("<p>Поливать утром &amp; вечером.</p>"), std::string::npos); // UTF-8
}

TEST_F(download_worker_test, EtagDecidesWhetherTheFeedIsDownloaded) {
    struct etag_case {
        const char* served;
        const char* stored;
        bool downloaded;
        const char* stored_after;
    };
    // Quote marks are trimmed from the ends and the rest is escaped. `"abc"` becomes abc;
    // `W/"abc"` starts with a W, so it loses just the last mark and becomes W/&quot;abc. The
    // comparison uses this form, which is why the fourth case counts as unchanged.
    const etag_case cases[] = {
        {"\"abc\"", "abc", false, "abc"},          // the stored tag in quotes
        {"abc", "abc", false, "abc"},              // bare and equal
        {"W/\"abc\"", "abc", true, "W/&quot;abc"}, // another tag, kept as the list stores it
        {"W/\"abc\"", "W/&quot;abc", false, "W/&quot;abc"},
        {"\"new\"", "abc", true, "new"}, // new tag: stored with the document
        {"\"\"", "abc", true, "abc"},    // an empty tag decides nothing
    };
    std::string served_tag;
    // The test thread changes served_tag between cases while handler threads read it.
    std::mutex mutex;
    server.routes().Get("/feed", [&](const httplib::Request& request, httplib::Response& response) {
        requests.count(request);
        std::lock_guard lock(mutex);
        response.set_header("ETag", served_tag);
        // Last-Modified is not looked at when there is an ETag.
        response.set_header("Last-Modified", "Mon, 01 Jan 2001 00:00:00 GMT");
        response.set_content(rss("", 1), feed_type);
    });
    server.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.served);
        {
            std::lock_guard lock(mutex);
            served_tag = c.served;
        }
        // Only GETs tell a download from a check, since the tag itself is asked for with a HEAD
        // request.
        requests.gets = 0;
        auto* node = feed();
        record(node).ETag = c.stored;
        // Without a stored date the feed would count as never downloaded and the header test would
        // be skipped, so each case would end in a download.
        record(node).dateModified = stored_date;
        ASSERT_TRUE(harness.download({node}));
        EXPECT_EQ(requests.gets.load(), c.downloaded ? 1 : 0);
        EXPECT_EQ(record(node).ETag.value(), c.stored_after);
        if (!c.downloaded) {
            EXPECT_EQ(node->image(), image::nothing_new); // viewed since the last update
            EXPECT_EQ(harness.events.panel2.back(), ansi("Канал не обновлялся. (0 байт)."));
            EXPECT_EQ(status(node), ansi("Канал не обновлялся."));
            // An unchanged feed gets a new date too: dateModified moves on with a successful
            // check, not only with a new document.
            EXPECT_NE(record(node).dateModified.value(), stored_date);
        }
    }
}

// If v2 were kept after the failed run, a later header test would find equal tags and skip a
// document that was never stored. The first run therefore has to leave v1 in place, and the
// second, which gets its data, replaces it.
TEST_F(download_worker_test, NewEtagIsKeptOnlyOnceTheDocumentIsStored) {
    std::atomic<bool> fail_get{true};
    server.routes().Get("/feed", [&](const httplib::Request& request, httplib::Response& response) {
        response.set_header("ETag", "\"v2\"");
        if (request.method == "GET" && fail_get) {
            response.set_content("", feed_type); // no data: the download fails
            return;
        }
        response.set_content(rss("", 2), feed_type);
    });
    server.start();
    auto* node = feed();
    record(node).ETag = "v1";
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(status(node), ansi("Нет данных."));
    EXPECT_EQ(record(node).ETag.value(), "v1");
    fail_get = false;
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(node->image(), image::new_items);
    EXPECT_EQ(record(node).ETag.value(), "v2");
}

TEST_F(download_worker_test, LastModifiedOlderThanTheLastUpdateSkipsTheDownload) {
    // Only a header strictly older than the stored date stops the download: 11:00 against 12:00
    // does, while 12:00 and 13:00 do not. A missing or unreadable header and a missing stored date
    // let it go on, so doubt leads to a download.
    struct modified_case {
        const char* header; // "" sends none
        const char* stored;
        bool downloaded;
        // Names the branch that was taken, as several cases end in the same download for different
        // reasons.
        const char* logged;
    };
    // The stored date is local time; TZ is UTC in the tests.
    const modified_case cases[] = {
        {"Thu, 10 Dec 2026 11:00:00 GMT", "10.12.2026 12:00:00", false,
         "Last-Modified старый, загрузка будет остановлена."},
        {"Thu, 10 Dec 2026 12:00:00 GMT", "10.12.2026 12:00:00", true,
         "ETag в заголовке не найден."},
        {"Thu, 10 Dec 2026 13:00:00 GMT", "10.12.2026 12:00:00", true,
         "ETag в заголовке не найден."},
        {"", "10.12.2026 12:00:00", true, "Last-Modified в заголовке не найден."},
        {"Thu, 10 Dec 2026 11:00:00 GMT", "", true,
         "Проверка заголовка пропущена: канал ещё не загружался."},
        {"not a date", "10.12.2026 12:00:00", true,
         "Ошибка при проверке Last-Modified в заголовке."},
    };
    std::string header;
    std::mutex mutex;
    server.routes().Get("/feed", [&](const httplib::Request& request, httplib::Response& response) {
        requests.count(request);
        std::lock_guard lock(mutex);
        if (!header.empty())
            response.set_header("Last-Modified", header);
        response.set_content(rss("", 1), feed_type);
    });
    server.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " / " + c.stored);
        {
            std::lock_guard lock(mutex);
            header = c.header;
        }
        requests.gets = 0;
        // logged searches everything since the last clearing, and two cases expect the same line,
        // so an old one could hide a missing one.
        harness.events.log.clear();
        auto* node = feed();
        // An empty entry leaves the date unset, as in a feed that was never downloaded, and does
        // not store an empty string.
        if (*c.stored)
            record(node).dateModified = c.stored;
        ASSERT_TRUE(harness.download({node}));
        EXPECT_EQ(requests.gets.load(), c.downloaded ? 1 : 0);
        // The same items every time: only the status tells a download from an unchanged feed.
        EXPECT_EQ(record(node).status.rfind(ansi("Обновлено."), 0) == 0, c.downloaded)
            << record(node).status;
        EXPECT_TRUE(harness.events.logged(c.logged));
    }
}

TEST_F(download_worker_test, ServerNamedUserGateFailsTheFeed) {
    serve(rss("", 1), {{"Server", "UserGate 5.2"}});
    auto* node = feed();
    record(node).dateModified = "10.12.2026 12:00:00"; // so that the header test runs
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(node->image(), image::failed);
    EXPECT_EQ(status(node), "UserGate error.");
    // No GET at all: the feed fails on the answer to the HEAD request, before its document is
    // asked for.
    EXPECT_EQ(requests.gets.load(), 0);
}

// A document whose first block arrives alone, a while before the rest, from a bare socket
// server (httplib sends its first body bytes together with later ones). With no declared
// length the connection's end ends the body.
struct slow_feed {
    std::string body;
    // Bytes sent together with the headers, before the pause. A value beyond the body's length
    // sends the whole body at once.
    size_t first_block = 1000;
    bool declare_length = true;
};

// Serves one connection after the other on a single thread and gives the same answer for any path.
// It sends neither ETag nor Last-Modified, so the header test cannot settle a case and the
// decision falls to the content.
class block_server {
public:
    explicit block_server(slow_feed feed) : feed_(std::move(feed)) {
        // The port and the listening socket have to be set before the thread starts, as serve uses
        // the socket at once and url needs the port.
        listener_ = net_test::listen_on_loopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~block_server() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // Closing the listening socket makes accept fail, the one way out of serve's loop. An
        // answer in progress is finished first, so this can wait for its pause.
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/feed"; }
    std::atomic<int> heads{0};

private:
    void serve() {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            // Reads up to the blank line that ends the headers. A client that hangs up early ends
            // just this reading; the answer is still attempted, and send_all gives up on it.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const auto got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            const bool head = request.rfind("HEAD", 0) == 0;
            heads += head ? 1 : 0;
            std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n"
                                 "Connection: close\r\n";
            if (feed_.declare_length)
                answer += "Content-Length: " + std::to_string(feed_.body.size()) + "\r\n";
            answer += "\r\n";
            if (!head) {
                answer += feed_.body.substr(0, feed_.first_block);
                send_all(client, answer);
                // Without the pause the client could receive both parts in one read, and the first
                // block would not be reported alone.
                std::this_thread::sleep_for(150ms);
                // substr throws when the start lies beyond the end, so a body shorter than
                // first_block needs the min; the rest is then empty.
                answer = feed_.body.substr(std::min(feed_.first_block, feed_.body.size()));
            }
            // A HEAD request gets the headers alone, with the Content-Length that a GET would
            // have.
            send_all(client, answer);
            ::close(client);
        }
    }
    static void send_all(int socket, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take just a part of the bytes, hence the loop. A worker that aborts closes
            // its end in the middle of an answer; MSG_NOSIGNAL makes that an error result here
            // where the signal would end the test program.
            const auto count =
                ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                return;
            sent += static_cast<size_t>(count);
        }
    }

    slow_feed feed_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(download_worker_test, OldChannelDateInTheFirstBytesAbortsTheDownload) {
    struct content_case {
        const char* name;
        std::string body;
        bool aborted;
    };
    // The stored date is 10 December. A channel date of 8 December aborts, 11 December does not,
    // and a date that cannot be read does not either. In the atom case the entry is from 14
    // December, but the channel's own date comes first and decides, long before the entry arrives.
    const content_case cases[] = {
        {"rss", rss("Tue, 08 Dec 2026 10:00:00 GMT", 5, 200000), true},
        {"rss newer", rss("Fri, 11 Dec 2026 10:00:00 GMT", 5, 200000), false},
        {"atom",
         "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>A</title>"
         "<updated>2026-12-08T10:00:00Z</updated><subtitle>" +
             std::string(200000, 'y') +
             "</subtitle><entry><title>E</title><updated>2026-12-14T10:00:00Z</updated>"
             "<link href=\"http://example.org/e\"/></entry></feed>",
         true},
        {"unreadable date", rss("sometime", 5, 200000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        block_server own_server(slow_feed{c.body});
        const std::string url = own_server.url();
        auto* node = harness.add_feed("Local", url);
        record(node).dateModified = stored_date;
        // A known text in the file shows whether the aborted download left the stored document
        // alone.
        test_support::write_bytes(harness.document_path(url), "old document");
        ASSERT_TRUE(harness.download({node}));
        if (c.aborted) {
            EXPECT_EQ(harness.events.panel2.back(), ansi("Канал не обновлялся. (0 байт)."));
            EXPECT_EQ(test_support::read_bytes(harness.document_path(url)), "old document");
            // An aborted transfer counts as an unchanged feed here, not as a failure, although the
            // connection was cut from this side.
            EXPECT_NE(node->image(), image::failed);
        } else {
            EXPECT_EQ(node->image(), image::new_items);
            EXPECT_NE(test_support::read_bytes(harness.document_path(url)), "old document");
        }
    }
}

TEST_F(download_worker_test, ContentTestDoesNotRunWhereItMustNot) {
    struct skip_case {
        const char* name;
        size_t first_block;
        bool declare_length;
        bool force;
        bool auto_release;
    };
    // Each case changes one condition of the setup that aborts in the test above: a declared
    // length, a first block of 1000 bytes, no force, auto release on. The channel date stays old,
    // so a content test that ran by mistake would stop the download and the image would not be
    // new_items.
    const skip_case cases[] = {
        {"no declared length", 1000, false, false, true},
        {"first report above 10000 bytes", 60000, true, false, true},
        {"forced", 1000, true, true, true},
        {"auto release off", 1000, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        block_server own_server(slow_feed{rss("Tue, 08 Dec 2026 10:00:00 GMT", 5, 200000),
                                          c.first_block, c.declare_length});
        const std::string url = own_server.url();
        harness.values().download_auto_release = c.auto_release;
        auto* node = harness.add_feed("Local", url);
        record(node).dateModified = stored_date;
        record(node).force = c.force;
        ASSERT_TRUE(harness.download({node}));
        EXPECT_EQ(node->image(), image::new_items);
        // Reads as (force or no auto release) ? 0 : 1. The first two cases still send their HEAD
        // request, as what rules out the content test there shows only during the transfer.
        EXPECT_EQ(own_server.heads.load(), c.force || !c.auto_release ? 0 : 1);
        // force holds for one run: the download clears it, so the next refresh checks for changes
        // again.
        EXPECT_FALSE(record(node).force);
    }
}

TEST_F(download_worker_test, OddAnswersGetTheirOutcomes) {
    const std::string feed_text = rss("", 2);
    struct answer_case {
        const char* path;
        std::string body;
        std::string encoding;
        int image;
        const char* status_prefix;
        // Whether a document file may exist afterwards; an answer that fails must leave none.
        bool written;
    };
    // The handlers set no error status, so "/missing" fails by its page title alone, while
    // "/page", equally HTML, is stored and gets new items. A feed without items counts as bad
    // data.
    const answer_case cases[] = {
        {"/gzip", net_test::compressed(feed_text, true), "gzip", image::new_items, "Обновлено. (",
         true},
        {"/deflate", net_test::compressed(feed_text, false), "deflate", image::new_items,
         "Обновлено. (", true},
        {"/empty", "", "", image::failed, "Нет данных.", false},
        {"/page", "<html><head><title>Hello</title></head><body><p>Text</p></body></html>", "",
         image::new_items, "Обновлено. (", true},
        {"/missing", "<html><head><title>404 Not Found</title></head><body></body></html>", "",
         image::failed, "404 - Not Found.", false},
        {"/no-items", rss("", 0), "", image::failed, "Сбойные данные.", false},
    };
    for (const auto& c : cases) {
        // The handler refers to its entry in `cases`, so the downloads have to end while the array
        // lives.
        server.routes().Get(c.path, [&c](const httplib::Request&, httplib::Response& response) {
            if (!c.encoding.empty())
                response.set_header("Content-Encoding", c.encoding);
            response.set_content(c.body, feed_type);
        });
    }
    server.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string url = server.url(c.path);
        auto* node = harness.add_feed("Odd", url);
        ASSERT_TRUE(harness.download({node}));
        EXPECT_EQ(node->image(), c.image);
        EXPECT_EQ(status(node).rfind(ansi(c.status_prefix), 0), 0u) << status(node);
        EXPECT_EQ(std::filesystem::exists(harness.document_path(url)), c.written);
        if (c.written && !c.encoding.empty()) {
            // The file has to hold the unpacked text, not the bytes that came over the wire.
            EXPECT_EQ(test_support::read_bytes(harness.document_path(url)).substr(0, 5), "<?xml");
        }
        if (c.image == image::failed && !c.body.empty()) {
            // The rejected body stays with the record; the empty answer leaves nothing to keep.
            EXPECT_EQ(record(node).failed_data, c.body);
        }
    }
}

TEST_F(download_worker_test, AFeedTheUserDidNotNameTakesItsChannelsTitleOnce) {
    // One route serves both feeds the same channel title, so the difference in the result comes
    // from title_from_address alone.
    server.routes().Get(
        R"(/(named|mine))", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\">"
                                 "<channel><title> Кафе &amp; Co </title>"
                                 "<item><title>One</title><link>http://example.org/1</link></item>"
                                 "</channel></rss>",
                                 feed_type);
        });
    server.start();
    auto* unnamed = harness.add_feed("127", server.url("/named"));
    record(unnamed).title_from_address = true;
    auto* named = harness.add_feed("Mine", server.url("/mine"));
    ASSERT_TRUE(harness.download({unnamed, named}));
    // The blanks around the title are trimmed and the list's form keeps `&amp;`, while the node's
    // text below shows a plain ampersand.
    EXPECT_EQ(record(unnamed).title.value(), ansi("Кафе &amp; Co"));
    EXPECT_EQ(unnamed->text().rfind(ansi("Кафе & Co"), 0), 0u) << unnamed->text();
    EXPECT_EQ(record(named).title.value(), "Mine");
    // Named once: a title the user gives later stays.
    record(unnamed).title = std::string("Renamed");
    // The server still sends the channel's title, so this run would undo the new name if the first
    // one had left the feed marked as unnamed.
    ASSERT_TRUE(harness.download({unnamed}));
    EXPECT_EQ(record(unnamed).title.value(), "Renamed");
}

TEST_F(download_worker_test, RefusedConnectionFailsOnlyThatFeed) {
    serve(rss("", 1));
    // Nothing listens on the free port, so the connection is refused at once. The harness has a
    // single worker, so the second feed can succeed only if that worker goes on after the failure.
    auto* refused = harness.add_feed(
        "Gone", "http://127.0.0.1:" + std::to_string(net_test::free_loopback_port()) + "/feed");
    auto* fine = feed();
    harness.list.set_modified(false);
    ASSERT_TRUE(harness.download({refused, fine}));
    EXPECT_EQ(refused->image(), image::failed);
    // The status gives the reason in the user's words, the log the library's text.
    EXPECT_EQ(status(refused), ansi("Не удалось соединиться с сервером.")) << status(refused);
    EXPECT_TRUE(harness.events.logged("connect to 127.0.0.1")) << "the library's text is logged";
    EXPECT_EQ(refused->text(), "Gone");
    EXPECT_EQ(fine->image(), image::new_items);
    // The reason is kept in the list for the next start; the feed that worked has none.
    EXPECT_EQ(record(refused).lastFailure.value(), escape_xml(status(refused)));
    EXPECT_FALSE(record(fine).lastFailure.is_set());
    EXPECT_TRUE(harness.list.modified());
}

// Two workers: the one that runs out of feeds first shows how far the run is, and only the
// last one says the run is done.
TEST(download_worker_run, SaysReadyOnlyWhenEveryWorkerHasFinished) {
    // With one worker the fast feed would wait behind the slow one and "1 из 2" could not appear
    // while the slow one is downloading.
    download_harness harness(2);
    local_server server;
    net_test::release_gate gate;
    server.routes().Get("/slow",
                        [held = gate.held()](const httplib::Request&, httplib::Response& response) {
                            // At most 1000 turns of 10 ms, about ten seconds, so the handler ends
                            // by itself if the test stops before opening the gate.
                            for (int i = 0; i < 1000 && held(); ++i)
                                std::this_thread::sleep_for(10ms);
                            response.set_content(rss("", 1), feed_type);
                        });
    server.routes().Get("/fast", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(rss("", 1), feed_type);
    });
    server.start();
    auto* slow = harness.add_feed("Slow", server.url("/slow"));
    auto* fast = harness.add_feed("Fast", server.url("/fast"));
    {
        orvik::proxy_lock_ptr<orvik::thread_pool> locked(harness.pool->pool_ref());
        locked->enqueue(slow);
        locked->enqueue(fast);
        locked->start();
    }
    const auto& panel1 = harness.events.panel1;
    const auto shown = [&](const std::string& text) {
        return std::find(panel1.begin(), panel1.end(), ansi(text)) != panel1.end();
    };
    ASSERT_TRUE(harness.dispatcher.run_until([&] { return shown("1 из 2"); }, 10s));
    EXPECT_FALSE(shown("Готово.")) << "the slow feed is still downloading";
    EXPECT_EQ(slow->image(), image::downloading);
    // Opened after the checks above, which hold only while the slow feed is kept waiting.
    gate.release();
    ASSERT_TRUE(harness.wait_for_workers());
    EXPECT_EQ(panel1.back(), ansi("Готово."));
    // Counting matters as much as the last entry: a worker that announced the end too early would
    // leave a second copy.
    EXPECT_EQ(std::count(panel1.begin(), panel1.end(), ansi("Готово.")), 1);
    EXPECT_EQ(slow->image(), image::new_items);
    EXPECT_EQ(fast->image(), image::new_items);
}

// The server never ends its answer until the gate opens: the run can only end because
// the stop aborted the transfer.
TEST_F(download_worker_test, StopAllAbortsAStallingDownloadWithoutWaitingForTheServer) {
    net_test::release_gate gate;
    // Shared with the handler, which belongs to the fixture's server and so outlives this
    // function's variables.
    auto stalled = std::make_shared<std::atomic<bool>>(false);
    server.routes().Get("/stall", [held = gate.held(), stalled](const httplib::Request&,
                                                                httplib::Response& response) {
        response.set_content_provider(
            100000, feed_type, [held, stalled](size_t offset, size_t, httplib::DataSink& sink) {
                // Sends 500 of the 100000 announced bytes, so the client has begun to receive and
                // goes on waiting for the rest. Returning false after the gate opens makes httplib
                // give the answer up.
                if (offset == 0)
                    sink.write(std::string(500, ' ').data(), 500);
                *stalled = true;
                while (held())
                    std::this_thread::sleep_for(5ms);
                return false;
            });
    });
    server.start();
    // Without the header test the first request is the GET that stalls.
    harness.values().download_auto_release = false;
    auto* stalling = harness.add_feed("Stall", server.url("/stall"));
    auto* waiting = harness.add_feed("Waiting", server.url("/stall"));
    orvik::refresh_control control(harness.parts());
    {
        orvik::proxy_lock_ptr<orvik::thread_pool> locked(harness.pool->pool_ref());
        locked->enqueue(stalling);
        locked->enqueue(waiting);
        locked->start();
    }
    // Both conditions are needed: the server must have sent its first bytes and the worker must
    // have shown the download, or the stop could come before there is a transfer to abort.
    ASSERT_TRUE(harness.dispatcher.run_until(
        [&] { return *stalled && stalling->image() == image::downloading; }, 10s));
    control.stop_all();
    // The single worker is busy, so this feed is still in the queue; stop_all puts its image back
    // at once, without waiting for a worker.
    EXPECT_EQ(waiting->image(), image::feed);
    // The result is kept and the gate opened before the assertion, because a failed ASSERT leaves
    // the function and the handler would go on waiting.
    const bool ended = harness.wait_for_workers();
    gate.release();
    ASSERT_TRUE(ended) << "the run waited for the server";
    EXPECT_EQ(stalling->image(), image::failed);
    EXPECT_EQ(status(stalling), ansi("Загрузка прервана."));
    EXPECT_EQ(harness.events.tray.back(), orvik::tray_state::idle);
}

TEST_F(download_worker_test, AFeedBegunAheadOfAStoppedDownloadIsLeftAsItWas) {
    net_test::release_gate gate;
    auto stalled = std::make_shared<std::atomic<bool>>(false);
    server.routes().Get("/stall", [held = gate.held(), stalled](const httplib::Request&,
                                                                httplib::Response& response) {
        response.set_content_provider(
            100000, feed_type, [held, stalled](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0)
                    sink.write(std::string(500, ' ').data(), 500);
                *stalled = true;
                while (held())
                    std::this_thread::sleep_for(5ms);
                return false;
            });
    });
    server.start();
    harness.values().download_auto_release = false;
    // More feeds than workers: the one worker begins the second while the first downloads.
    std::vector<platform::tree_node*> nodes;
    for (const char* title : {"First", "Second", "Third"})
        nodes.push_back(harness.add_feed(title, server.url("/stall")));
    harness.record(nodes[1]).status = "before";
    orvik::refresh_control control(harness.parts());
    {
        orvik::proxy_lock_ptr<orvik::thread_pool> locked(harness.pool->pool_ref());
        for (auto* node : nodes)
            locked->enqueue(node);
        locked->start();
    }
    ASSERT_TRUE(harness.dispatcher.run_until(
        [&] { return *stalled && nodes[0]->image() == image::downloading; }, 10s));
    control.stop_all();
    const bool ended = harness.wait_for_workers();
    gate.release();
    ASSERT_TRUE(ended);
    EXPECT_EQ(nodes[0]->image(), image::failed);
    for (auto* node : {nodes[1], nodes[2]})
        EXPECT_EQ(node->image(), image::feed) << node->text();
    EXPECT_EQ(status(nodes[1]), "before");
    EXPECT_EQ(harness.events.tray.back(), orvik::tray_state::idle);
}

TEST_F(download_worker_test, FeedCredentialsWinAndGlobalOnesNeverGoInClearOverHttp) {
    std::mutex mutex;
    // One entry for each request in order of arrival, empty where no credentials were sent.
    std::vector<std::string> authorizations;
    server.routes().Get("/feed", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        const auto authorization = request.get_header_value("Authorization");
        authorizations.push_back(authorization);
        if (authorization.empty()) {
            // Credentials are sent once the server asks for them.
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"feeds\"");
            return;
        }
        response.set_content(rss("", 1), feed_type);
    });
    server.start();
    // Turns off the HEAD request, which would add entries and shift the positions checked below.
    harness.values().download_auto_release = false;
    harness.values().download_user = "global";
    harness.values().download_password = "global-secret";
    auto* node = feed();
    record(node).user = "feeduser";
    record(node).password = "feed-secret";
    ASSERT_TRUE(harness.download({node}));
    // The global user and password are considered once the feed has none of its own.
    record(node).user.reset();
    record(node).password.reset();
    ASSERT_TRUE(harness.download({node}));
    harness.values().download_user.clear();
    harness.values().download_password.clear();
    ASSERT_TRUE(harness.download({node}));
    std::lock_guard lock(mutex);
    // A challenge before the answer with the feed's own credentials; the global ones are not
    // handed to a Basic challenge over http; none at all send nothing.
    ASSERT_EQ(authorizations.size(), 4u);
    EXPECT_EQ(authorizations[1], "Basic ZmVlZHVzZXI6ZmVlZC1zZWNyZXQ=");
    // Basic merely encodes the password, so over http it could be read on the way. The second run
    // therefore ends with the challenge, without a second request.
    EXPECT_EQ(authorizations[2], "");
    EXPECT_EQ(authorizations[3], "");
    EXPECT_TRUE(harness.events.logged("общий пароль отправляется только по https"));
    EXPECT_EQ(node->image(), image::failed);
    EXPECT_EQ(status(node), ansi("Ошибка HTTP 401."));
    // Both passwords contain the word "secret", so one search covers the feed's and the global
    // one.
    for (const auto& line : harness.events.log)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(download_worker_test, UpdatedFeedOnDisplayIsShownAtOnceFromItsOneParse) {
    serve(rss("", 3));
    auto* shown = feed();
    auto* other = harness.add_feed("Other", server.url("/feed"));
    {
        orvik::proxy_lock_ptr<orvik::thread_pool> locked(harness.pool->pool_ref());
        // Set under the pool's lock, as it is part of the state that the pool shares with its
        // workers.
        locked->displayed_node = shown;
    }
    const auto parsed = [&] {
        // The temporary lock lasts until the count has been copied, so the caller gets a plain
        // number and holds nothing.
        return orvik::proxy_lock_ptr<orvik::thread_pool>(harness.pool->pool_ref())
            ->documents_parsed;
    };
    const auto parsed_before = parsed();
    ASSERT_TRUE(harness.download({shown}));
    ASSERT_EQ(harness.events.shown_pages.size(), 1u);
    EXPECT_EQ(harness.events.shown_pages[0], harness.page_path(server.url("/feed")));
    // The news list is filled from the worker's channel: no second parse of the document.
    EXPECT_EQ(harness.events.shown_channels[0], 3);
    // One parse has to serve the record, the page and the news list. The difference is taken so
    // that the counter's starting value does not matter.
    EXPECT_EQ(parsed() - parsed_before, 1);

    ASSERT_TRUE(harness.download({other}));
    EXPECT_EQ(harness.events.shown_pages.size(), 1u) << "a feed not on display is not shown";
}

TEST_F(download_worker_test, NeverDownloadedFeedSkipsTheHeadWithoutAProxyAndKeepsTheGetsEtag) {
    serve(rss("", 1), {{"ETag", "\"v1\""}});
    // The record has neither a date nor a tag to compare with, so a HEAD request could not save
    // the download and is left out.
    auto* node = feed();
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(requests.heads.load(), 0);
    EXPECT_EQ(requests.gets.load(), 1);
    EXPECT_EQ(record(node).ETag.value(), "v1");
    EXPECT_TRUE(harness.events.logged("Проверка заголовка пропущена"));

    // The next run asks first and stops at the same tag.
    ASSERT_TRUE(harness.download({node}));
    // The first run stored a date and the tag v1, so this one sends a HEAD request, finds the same
    // tag and leaves the count of GETs at one.
    EXPECT_EQ(requests.heads.load(), 1);
    EXPECT_EQ(requests.gets.load(), 1);
    EXPECT_EQ(status(node), ansi("Канал не обновлялся."));
    EXPECT_EQ(node->image(), image::new_items) << "its item was not read yet";
}

TEST(download_checks, ChannelDateIsTheFirstLastBuildDateElseTheFirstUpdated) {
    // The text may be the first bytes of a transfer and end anywhere, so a date without its end
    // tag gives nothing and not a piece of a date. In the second case the channel's own `updated`
    // wins over the entry's because it comes first.
    const std::pair<const char*, const char*> cases[] = {
        {"<rss><lastBuildDate>A</lastBuildDate><updated>B</updated>", "A"},
        {"<feed><updated>B</updated><entry><updated>C</updated>", "B"},
        {"<rss><lastBuildDate>A", ""},
        {"<rss><title>x</title>", ""},
    };
    for (const auto& [text, date] : cases)
        EXPECT_EQ(orvik::channel_date_text(text), date) << text;
    // Blanks and both kinds of quote mark are taken from the ends; the blank inside the tag stays.
    EXPECT_EQ(orvik::etag_value(" \"'x y'\" "), "x y");
    // A fraction is written with a comma, and a whole number gets no decimal part.
    EXPECT_EQ(orvik::general_number(0.25), "0,25");
    EXPECT_EQ(orvik::general_number(1234), "1234");
}

} // namespace

namespace {

TEST(download_worker_pause, PausedDownloadHoldsAndGoesOnWhereItStopped) {
    download_harness harness;
    // The server's pause after the first 1000 bytes leaves time to stop in the middle of the body.
    // The document has no channel date, so the content test cannot end the transfer first.
    block_server server(slow_feed{rss("", 2, 200000), 1000, true});
    auto* node = harness.add_feed("Paused", server.url());
    orvik::refresh_control control(harness.parts());
    harness.tree.select(node);
    control.refresh_selected();
    ASSERT_TRUE(
        harness.dispatcher.run_until([&] { return node->image() == image::downloading; }, 10s));
    control.pause();
    // pause is a request that the worker follows when it next looks, so the test has to wait for
    // holding() before it checks anything. The list of workers is read under the pool's lock.
    const auto holding = [&] {
        orvik::proxy_lock_ptr<orvik::thread_pool> locked(harness.pool->pool_ref());
        return !locked->workers().empty() && locked->workers()[0]->holding();
    };
    // Held in the middle of the transfer, the worker can neither finish nor fail it.
    ASSERT_TRUE(harness.dispatcher.run_until(holding, 10s));
    EXPECT_EQ(node->image(), image::downloading);
    EXPECT_FALSE(harness.workers_ended());
    control.resume();
    // The image below proves that the held transfer was carried on to its end: a connection given
    // up during the pause would show as failed.
    ASSERT_TRUE(harness.wait_for_workers(10s));
    EXPECT_EQ(node->image(), image::new_items);
}

} // namespace
