// Servers that misbehave on purpose: they never answer, inflate a tiny body into a huge one,
// answer with error pages after a good download, ask every feed for the global password, or
// are named with a login in the address. A refresh ends, keeps what it had and tells why.

#include "download_harness.h"
#include "local_servers.h"
#include "net/document_checks.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using net_test::download_harness;
using net_test::local_server;
using orvik::ansi;
namespace image = orvik::tree_image;

namespace {

const char* const feed_type = "application/rss+xml";

// The text is well formed and ends in the six characters "</rss>"; the cut cases further down
// count on that. Titles run from "item 0", so the items differ from each other, and rss(0) gives a
// channel with no items.
std::string rss(int items) {
    std::string text = "<?xml version=\"1.0\"?><rss><channel><title>T</title>";
    for (int i = 0; i < items; ++i)
        text += "<item><title>item " + std::to_string(i) + "</title></item>";
    return text + "</channel></rss>";
}

// A server on 127.0.0.1 that takes connections and, after the request, sends `answer` (maybe
// nothing) and then holds the connection open until it is destroyed.
class silent_server {
public:
    // The thread starts last, because serve() reads listener_ and answer_ at once.
    explicit silent_server(std::string answer) : answer_(std::move(answer)) {
        listener_ = net_test::listen_on_loopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting down the listener makes the accept() that serve() waits in fail, which ends the
    // thread. The clients are closed after the join, when nothing can add to clients_ any longer;
    // that is why the vector needs no lock.
    ~silent_server() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
        for (const int client : clients_)
            ::close(client);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/feed"; }

private:
    void serve() {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            // The connection is kept, not closed: a close would end the client's transfer at once,
            // and the time limit would never come into play.
            clients_.push_back(client);
            // What arrives is thrown away. The read is there to hold the answer back until the
            // client has begun to send its request.
            char buffer[4096];
            ::recv(client, buffer, sizeof buffer, 0);
            // MSG_NOSIGNAL turns a write to a client that has hung up into an error return;
            // without it SIGPIPE would end the whole test program.
            if (!answer_.empty())
                ::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        }
    }

    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<int> clients_;
};

// A server on 127.0.0.1 that answers each request, one connection at a time, with what
// `answer` makes of its head (request line and headers), then closes the connection. It
// keeps every head it was sent.
class scripted_server {
public:
    using script = std::function<std::string(const std::string& head)>;

    // The script runs on the server's thread, so whatever it captures by reference must outlive
    // this object and be fit for use from two threads, as the atomic request counter in the
    // cut-short test is.
    explicit scripted_server(script answer) : answer_(std::move(answer)) {
        listener_ = net_test::listen_on_loopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~scripted_server() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // serve() uses the members until it returns, so they may not be destroyed before this
        // join.
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy made under the lock, since the server thread may be adding a head while the
    // test looks at the earlier ones.
    std::vector<std::string> heads() const {
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    void serve() {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            std::string head;
            char buffer[4096];
            // A head may arrive in several pieces, so reading goes on until the blank line that
            // ends it. If the client closes first, what came so far, perhaps nothing, is recorded
            // and answered all the same.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const auto received = ::recv(client, buffer, sizeof buffer, 0);
                if (received <= 0)
                    break;
                head.append(buffer, static_cast<size_t>(received));
            }
            {
                // The head is stored before the answer goes out. Once a download has its answer,
                // heads().back() is therefore sure to hold the request behind it. The lock is
                // dropped before the script is called and the answer sent.
                std::lock_guard lock(mutex_);
                heads_.push_back(head);
            }
            const std::string answer = answer_(head);
            // One send() may take just a part of a long answer, such as the one with a 10 MiB
            // header, so the rest is sent from where the last call stopped.
            for (size_t sent = 0; sent < answer.size();) {
                const auto count =
                    ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                // A client that gives up in the middle of an answer ends the sending; the server
                // then goes on to the next connection.
                if (count <= 0)
                    break;
                sent += static_cast<size_t>(count);
            }
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }

    script answer_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
};

// The extra headers are pasted in as they are, so each must end with its own "\r\n".
// Content-Length is counted from the body, which makes the answer complete.
std::string answer_with(const std::string& body, const std::string& headers = "") {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nConnection: close\r\n" +
           headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// With no line break in the head, find() gives npos and the whole text comes back, so an
// unfinished request shows up in the failed comparison.
std::string request_line(const std::string& head) {
    return head.substr(0, head.find("\r\n"));
}

// Each test gets a fresh harness and server. Routes are added before server.start(), and since
// members are destroyed in reverse order, the server goes before the harness.
class hostile_server_test : public ::testing::Test {
protected:
    download_harness harness{2};
    local_server server;

    // Tests start with this setting off; the one about the HEAD and the GET sharing a time limit
    // switches it on for itself.
    void SetUp() override { harness.values().download_auto_release = false; }
    orvik::feed_t& record(platform::tree_node* node) { return download_harness::record(node); }
    // The pool keeps its limit as a whole number of milliseconds, and it is set through the
    // locking pointer. The tests call this before download(), so that the limit holds for the
    // transfers they start.
    void set_time_limit(std::chrono::milliseconds limit) {
        orvik::proxy_lock_ptr<orvik::thread_pool> locked(harness.pool->pool_ref());
        locked->time = static_cast<int>(limit.count());
    }
};

TEST_F(hostile_server_test, ServersThatNeverFinishAnsweringFailWithinTheTimeLimit) {
    server.routes().Get("/good", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(rss(2), feed_type);
    });
    server.start();
    silent_server mute("");
    // 5000 bytes are announced and the five of "<rss>" sent, so the client goes on waiting for the
    // other 4995 on an open connection.
    silent_server headers_only("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n"
                               "Content-Length: 5000\r\n\r\n<rss>");
    // The status text checked below names this limit in seconds: 1000 ms reads as "1 с.".
    set_time_limit(1000ms);
    auto* silent = harness.add_feed("Silent", mute.url());
    auto* stalled = harness.add_feed("Stalled", headers_only.url());
    auto* good = harness.add_feed("Good", server.url("/good"));
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(harness.download({silent, stalled, good}, 20s));
    // Even if the two stuck feeds waited one after the other, 1 s each, the refresh would fit in 5
    // s. The 20 s given to download() is just the test's own patience.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
    for (auto* node : {silent, stalled}) {
        EXPECT_EQ(node->image(), image::failed) << node->text();
        EXPECT_EQ(record(node).status, ansi("Сервер не ответил за 1 с.")) << record(node).status;
    }
    EXPECT_TRUE(harness.events.logged("timed out")) << "the library's text is logged";
    EXPECT_EQ(good->image(), image::new_items); // its first download: every item is new
    EXPECT_TRUE(std::filesystem::exists(harness.document_path(server.url("/good"))));
}

TEST_F(hostile_server_test, ABodyInflatingPastTheLimitFailsTheFeedAndWritesNothing) {
    // Repeats one short item until the text is at least 1 MiB longer than the body limit, so the
    // inflated document passes the limit by a clear margin.
    std::string items;
    while (items.size() < (orvik::orvikcurl::default_max_body_bytes + (1u << 20)))
        items += "<item><title>x</title></item>";
    const std::string bomb =
        net_test::compressed("<rss><channel><title>B</title>" + items + "</channel></rss>", true);
    // The compressed body has to stay small, or the test would not show that the limit counts
    // inflated bytes and not those sent over the network.
    ASSERT_LT(bomb.size(), 200000u);
    server.routes().Get("/bomb", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        // The announced length is the compressed one, so the header gives no hint of the size to
        // come.
        response.set_header("Content-Length", std::to_string(bomb.size()));
        response.set_content(bomb, feed_type);
    });
    server.start();
    auto* node = harness.add_feed("Bomb", server.url("/bomb"));
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(node->image(), image::failed);
    EXPECT_EQ(record(node).status, ansi("Документ больше 16 МБ."));
    // The feed has never been stored before, so a file at either path could come from this
    // download alone.
    EXPECT_FALSE(std::filesystem::exists(harness.document_path(server.url("/bomb"))));
    EXPECT_FALSE(std::filesystem::exists(harness.page_path(server.url("/bomb"))));
}

TEST_F(hostile_server_test, AnErrorAnswerAfterAGoodDownloadKeepsWhatWasStored) {
    // The handler reads this on the server's thread while the test changes it between downloads,
    // hence the atomic.
    std::atomic<int> status{200};
    server.routes().Get("/feed", [&](const httplib::Request&, httplib::Response& response) {
        if (status == 200) {
            response.set_content(rss(20), feed_type);
            return;
        }
        response.status = status;
        response.set_content("<html><title>Sign in</title><body>portal</body></html>", "text/html");
    });
    server.start();
    auto* node = harness.add_feed("Feed", server.url("/feed"));
    ASSERT_TRUE(harness.download({node}));
    ASSERT_EQ(record(node).count.value(), "20");
    // Both files are read once after the good download. Every later answer is compared with these
    // bytes, so damage done by one error would also show in the rounds after it.
    const std::string document =
        test_support::read_bytes(harness.document_path(server.url("/feed")));
    const std::string page = test_support::read_bytes(harness.page_path(server.url("/feed")));
    // The same feed goes through all five codes in turn, each starting from the state the last
    // failure left behind.
    for (const int answer : {500, 401, 403, 404, 503}) {
        SCOPED_TRACE(answer);
        status = answer;
        ASSERT_TRUE(harness.download({node}));
        EXPECT_EQ(node->image(), image::failed);
        EXPECT_EQ(record(node).status, ansi("Ошибка HTTP ") + std::to_string(answer) + ".");
        // The error page's text is kept in failed_data, apart from the stored document, the page
        // and the count, which stay as they were.
        EXPECT_NE(record(node).failed_data.find("portal"), std::string::npos);
        EXPECT_EQ(record(node).count.value(), "20");
        EXPECT_EQ(test_support::read_bytes(harness.document_path(server.url("/feed"))), document);
        EXPECT_EQ(test_support::read_bytes(harness.page_path(server.url("/feed"))), page);
    }
}

TEST_F(hostile_server_test, ALoginInTheAddressIsTheFeedsOwnAndLeavesTheAddress) {
    std::mutex mutex;
    std::vector<std::string> authorizations;
    server.routes().Get("/feed", [&](const httplib::Request& request, httplib::Response& response) {
        // The handler runs on a server thread and the test reads the vector from its own, so both
        // take this mutex.
        std::lock_guard lock(mutex);
        authorizations.push_back(request.get_header_value("Authorization"));
        // A request without a login gets a 401 with a Basic challenge. The expected exchange is
        // thus two requests: a bare one, then one with credentials.
        if (authorizations.back().empty()) {
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"feeds\"");
            return;
        }
        response.set_content(rss(1), feed_type);
    });
    server.start();
    // A global login is set so that sending it by mistake would show: authorizations[1] would then
    // not match the feed's own.
    harness.values().download_user = "global";
    harness.values().download_password = "global-secret";
    const std::string plain = server.url("/feed");
    const std::string with_login = "http://reader:p%40ss@" + plain.substr(7);
    auto* node = harness.add_feed("Private", with_login);
    // Cleared after the feed is added, so that a modified list at the end is the work of the
    // download.
    harness.list.set_modified(false);
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(node->image(), image::new_items) << record(node).status;
    {
        std::lock_guard lock(mutex);
        // The count is asserted, not just expected, because the next line reads the second
        // element.
        ASSERT_EQ(authorizations.size(), 2u);
        EXPECT_EQ(authorizations[1], "Basic cmVhZGVyOnBAc3M="); // reader:p@ss
    }
    // The login has moved out of the address into the feed's own fields, with %40 decoded to "@".
    // The document is then looked up under the address without the login.
    EXPECT_EQ(record(node).xmlUrl.value(), plain);
    EXPECT_EQ(record(node).user.value(), "reader");
    EXPECT_EQ(record(node).password.value(), "p@ss");
    EXPECT_TRUE(harness.list.modified());
    EXPECT_TRUE(std::filesystem::exists(harness.document_path(plain)));
    for (const auto& entry : std::filesystem::directory_iterator(harness.feeds_dir))
        EXPECT_EQ(entry.path().filename().string().find("p@ss"), std::string::npos);
    for (const auto& line : harness.events.log)
        EXPECT_EQ(line.find("p@ss"), std::string::npos) << line;
}

TEST_F(hostile_server_test, AddressesGoOutAsBrowsersSendThem) {
    // One server serves all the cases, one download after another, so heads().back() is the
    // request of the current case.
    scripted_server feeds([](const std::string&) { return answer_with(rss(1)); });
    // The list keeps addresses in windows-1251, a character that has no room there as its
    // reference, and XML's own references as such.
    struct address_case {
        // The address as the list holds it, and below it the path and query the server must see
        // for it.
        std::string stored;
        std::string target;
    };
    // Letters go out as percent-encoded UTF-8: &#1092; is U+0444, the bytes D1 84, hence %D1%84.
    // &amp; becomes a plain "&" and a space %20. Escapes already there stay as they are, so %D1
    // does not turn into %25D1, and the part after "#" is not sent.
    const address_case cases[] = {
        {"/" + ansi("лента") + "/feed.xml", "/%D0%BB%D0%B5%D0%BD%D1%82%D0%B0/feed.xml"},
        {"/&#1092;eed?tag=&#1092;&#20013;", "/%D1%84eed?tag=%D1%84%E4%B8%AD"},
        {"/my feed.xml?q=a b&amp;n=1", "/my%20feed.xml?q=a%20b&n=1"},
        {"/%D1%84.xml?q=%20", "/%D1%84.xml?q=%20"},
        {"/feed.xml#&#1092;", "/feed.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto* node = harness.add_feed("Feed", feeds.url(""));
        // The address is written straight into the record, so the download starts from exactly the
        // stored form in the table.
        record(node).xmlUrl = feeds.url(c.stored);
        ASSERT_TRUE(harness.download({node}));
        EXPECT_EQ(node->image(), image::new_items) << record(node).status;
        EXPECT_EQ(request_line(feeds.heads().back()), "GET " + c.target + " HTTP/1.1");
    }
}

TEST_F(hostile_server_test, AHostOutsideAsciiGoesOutInItsAsciiForm) {
    // No resolver knows the name: a proxy on 127.0.0.1 sees the address the program asks for.
    scripted_server proxy([](const std::string&) { return answer_with(rss(1)); });
    harness.values().proxy_enabled = true;
    harness.values().proxy_adress = "127.0.0.1";
    harness.values().proxy_port = std::to_string(proxy.port());
    auto* node = harness.add_feed("Feed", "");
    record(node).xmlUrl = ansi("http://пример.рф/лента?q=ф");
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(node->image(), image::new_items) << record(node).status;
    const std::string head = proxy.heads().back();
    // A proxy is asked with the whole address in the request line, so the converted host can be
    // checked there as well as in the Host header.
    EXPECT_EQ(request_line(head),
              "GET http://xn--e1afmkfd.xn--p1ai/%D0%BB%D0%B5%D0%BD%D1%82%D0%B0?q=%D1%84 HTTP/1.1");
    // The line breaks on both sides make this match one entire header line, not a longer name that
    // merely contains the host.
    EXPECT_NE(head.find("\r\nHost: xn--e1afmkfd.xn--p1ai\r\n"), std::string::npos) << head;
}

TEST_F(hostile_server_test, ADocumentCutShortKeepsTheWholeOneStoredBefore) {
    const std::string whole = rss(20);
    // Tags left open, as unescaped HTML leaves them: such a feed parses all the same.
    const std::string loose = "<rss><channel><title>L</title><item><title>a<br></title></item>"
                              "<item><title>b<br></title></item></channel></rss>";
    struct cut_case {
        const char* name;
        std::string before; // served first and stored
        std::string after;  // served next
        bool cut;           // the second one must not replace the first
    };
    // Half of a whole feed, or one without the 6 characters of "</rss>", counts as cut. Taking 16
    // characters off the loose feed removes "</channel></rss>", yet it is stored, because its open
    // <br> tags break the nesting anyway. The last case is shorter than the stored feed but
    // complete, so a smaller size is no sign of a cut.
    const cut_case cases[] = {
        {"a well-formed feed loses its end", whole, whole.substr(0, whole.size() / 2), true},
        {"a well-formed feed loses its last tag", whole, whole.substr(0, whole.size() - 6), true},
        {"a loose feed stays loose", loose, loose.substr(0, loose.size() - 16), false},
        {"a well-formed feed turns loose", whole, loose, false},
        {"a well-formed feed turns loose and loses its end", whole,
         loose.substr(0, loose.size() - 16), false},
        {"a well-formed feed comes whole", whole, rss(5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case starts again with its first answer.
        std::atomic<int> requests{0};
        // The first answer in full, the next one with a Content-Length shorter than the body.
        scripted_server server([&](const std::string&) {
            if (requests++ == 0)
                return answer_with(c.before);
            // The body sent runs 16 bytes past the announced length. The client stops at
            // c.after.size() bytes, so the transfer itself succeeds and the loss can be seen from
            // the document's text alone.
            return "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                   std::to_string(c.after.size()) + "\r\n\r\n" + c.after + "</channel></rss>";
        });
        auto* node = harness.add_feed("Feed", server.url("/feed"));
        ASSERT_TRUE(harness.download({node}));
        ASSERT_EQ(node->image(), image::new_items) << record(node).status;
        const std::string document_path = harness.document_path(server.url("/feed"));
        const std::string page_path = harness.page_path(server.url("/feed"));
        // The page and the count after the first download are the state a cut second answer must
        // leave untouched.
        const std::string page = test_support::read_bytes(page_path);
        const std::string count = record(node).count.value();
        ASSERT_TRUE(harness.download({node}));
        if (c.cut) {
            EXPECT_EQ(node->image(), image::failed);
            EXPECT_EQ(record(node).status, ansi("Сбойные данные."));
            // The stored file is the body as received plus a line break at its end, hence the
            // added "\r\n" in both branches.
            EXPECT_EQ(test_support::read_bytes(document_path), c.before + "\r\n");
            EXPECT_EQ(test_support::read_bytes(page_path), page);
            EXPECT_EQ(record(node).count.value(), count);
        } else {
            // Stored; whether anything in it is new depends on the items it kept.
            EXPECT_EQ(record(node).status.rfind(ansi("Обновлено."), 0), 0u) << record(node).status;
            EXPECT_EQ(test_support::read_bytes(document_path), c.after + "\r\n");
        }
    }
}

TEST_F(hostile_server_test, HeadersPastWhatTheLibraryTakesSayTheAnswerWasTooLarge) {
    std::string many_headers;
    // Counts by total size, not by number: short headers are added until together they reach 1
    // MiB.
    for (int i = 0; many_headers.size() < (1u << 20); ++i)
        many_headers += "X-Header-" + std::to_string(i) + ": value\r\n";
    // The first answer has a single header line of 10 MiB, the second has short lines that are too
    // much together. Both carry a good feed as the body, so the headers alone are the reason to
    // fail.
    const std::string answers[] = {
        answer_with(rss(1), "X-Long: " + std::string(10u << 20, 'a') + "\r\n"),
        answer_with(rss(1), many_headers),
    };
    for (const auto& answer : answers) {
        scripted_server server([&](const std::string&) { return answer; });
        auto* node = harness.add_feed("Feed", server.url("/feed"));
        ASSERT_TRUE(harness.download({node}));
        EXPECT_EQ(node->image(), image::failed);
        EXPECT_EQ(record(node).status, ansi("Ответ сервера слишком велик."));
        EXPECT_FALSE(std::filesystem::exists(harness.document_path(server.url("/feed"))));
    }
}

TEST_F(hostile_server_test, TheTimeLimitBoundsTheHeadAndTheGetTogether) {
    harness.values().download_auto_release = true;
    net_test::release_gate gate;
    // The HEAD takes most of the time allowed and brings a new tag; the GET never finishes.
    server.routes().Get("/feed", [held = gate.held()](const httplib::Request& request,
                                                      httplib::Response& response) {
        // httplib passes HEAD requests to the handler registered with Get, so this one route plays
        // both parts.
        if (request.method == "HEAD") {
            std::this_thread::sleep_for(1500ms);
            response.set_header("ETag", "\"new\"");
            return;
        }
        response.set_chunked_content_provider(feed_type, [held](size_t, httplib::DataSink& sink) {
            sink.write("<rss>", 5);
            // The provider keeps a server thread busy here until the gate is released at the end
            // of the test; returning false then breaks the answer off.
            while (held())
                std::this_thread::sleep_for(20ms);
            return false;
        });
    });
    server.start();
    // Of the 2000 ms the HEAD uses 1500, which leaves about 500 for the GET.
    set_time_limit(2000ms);
    auto* node = harness.add_feed("Feed", server.url("/feed"));
    // An older tag and date are put in the record, so the "new" tag from the HEAD differs and the
    // GET has to follow.
    record(node).ETag = "old";
    record(node).dateModified = "01.01.2020 00:00:00";
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(harness.download({node}));
    // A GET allowed the whole limit again would end no sooner than 3.5 s after the start.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 3200ms);
    EXPECT_EQ(node->image(), image::failed);
    EXPECT_EQ(record(node).status.rfind(ansi("Сервер не ответил за "), 0), 0u)
        << record(node).status;
    gate.release();
}

// A feed whose one item holds `depth` elements nested inside each other.
std::string nested_feed(size_t depth) {
    std::string text = "<rss><channel><title>N</title><item><title>i</title><description>";
    // Each level adds 7 bytes, 3 for "<a>" and 4 for "</a>", so the loops never have to move the
    // growing text.
    text.reserve(text.size() + depth * 7 + 64);
    for (size_t i = 0; i < depth; ++i)
        text += "<a>";
    for (size_t i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</description></item></channel></rss>";
}

TEST_F(hostile_server_test, DocumentsDenseWithTagsTakeTurnsAndOneTooDenseForAllIsNotParsed) {
    const size_t limit = orvik::thread_pool::parse_memory_limit;
    // Each takes more than half of what all may take at once: no two are parsed together.
    const std::string dense = nested_feed(limit / 2 / 300);
    const size_t dense_bytes = orvik::parse_memory_estimate(dense);
    ASSERT_GT(dense_bytes, limit / 2);
    ASSERT_LT(dense_bytes, limit);
    // At 7 bytes a level, an eighth of the body limit in levels makes a text of about seven
    // eighths of that limit. It passes as a body, so the memory estimate is what turns it down.
    const std::string bomb = nested_feed(orvik::orvikcurl::default_max_body_bytes / 8);
    ASSERT_GT(orvik::parse_memory_estimate(bomb), limit);
    // Switches what the route serves from dense to bomb between the downloads; the server's
    // threads read it.
    std::atomic<bool> bombs{false};
    server.routes().Get(R"(/dense\d)", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(bombs ? bomb : dense, feed_type);
    });
    server.start();
    std::vector<platform::tree_node*> nodes;
    for (int i = 0; i < 3; ++i)
        nodes.push_back(harness.add_feed("Dense", server.url("/dense" + std::to_string(i))));
    ASSERT_TRUE(harness.download(nodes, 60s));
    auto& budget = harness.pool->parse_memory;
    for (auto* node : nodes)
        EXPECT_EQ(node->image(), image::new_items) << record(node).status;
    // The peak equals the estimate of a single document. Two parsed at the same time would have
    // brought it to twice that.
    EXPECT_EQ(budget.most_held(), dense_bytes);
    EXPECT_EQ(budget.held(), 0u);

    bombs = true;
    const std::string stored =
        test_support::read_bytes(harness.document_path(server.url("/dense0")));
    ASSERT_TRUE(harness.download({nodes[0]}, 60s));
    EXPECT_EQ(nodes[0]->image(), image::failed);
    EXPECT_EQ(record(nodes[0]).status, ansi("Документ слишком сложен для разбора."));
    EXPECT_EQ(test_support::read_bytes(harness.document_path(server.url("/dense0"))), stored);
    // The peak has not moved, so the refused document never took a share of the parse memory.
    EXPECT_EQ(budget.most_held(), dense_bytes);
}

// Uses no fixture, because its harness is made with a fixed 2 and this test needs a number worked
// out from the limits.
TEST(transfer_memory, BodiesUnderWayHoldRoomForTheLargestAndGiveItBackWhenStored) {
    constexpr std::size_t room = orvik::orvikcurl::default_max_body_bytes;
    // How many bodies of the largest size fit in the transfer memory. Two feeds more than that are
    // started, so some have to wait for room.
    constexpr int at_once = static_cast<int>(orvik::thread_pool::transfer_memory_limit / room);
    download_harness many(at_once + 2);
    local_server slow;
    // Every answer waits a little, so that all transfers would be under way together.
    slow.routes().Get(R"(/slow\d+)", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(300ms);
        response.set_content("<rss><channel><title>T</title><item><title>i</title></item>"
                             "</channel></rss>",
                             "application/rss+xml");
    });
    slow.start();
    std::vector<platform::tree_node*> nodes;
    for (int i = 0; i < at_once + 2; ++i)
        nodes.push_back(many.add_feed("Slow", slow.url("/slow" + std::to_string(i))));
    ASSERT_TRUE(many.download(nodes, 60s));
    for (auto* node : nodes)
        EXPECT_EQ(node->image(), image::new_items);
    // As many as fit were under way at once, and the rest waited for room.
    auto& budget = many.pool->transfer_memory;
    // The peak can equal the limit exactly as long as the limit is a whole multiple of room; a
    // remainder would leave part of it unused. The bodies served are tiny, so the figure reflects
    // room set aside, not bytes received.
    EXPECT_EQ(budget.most_held(), orvik::thread_pool::transfer_memory_limit);
    EXPECT_EQ(budget.held(), 0u);
}

} // namespace
