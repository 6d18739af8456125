// Servers that misbehave on purpose: they never answer, inflate a tiny body into a huge one,
// answer with error pages after a good download, ask every feed for the global password, or
// are named with a login in the address. A refresh ends, keeps what it had and tells why.

#include "download_harness.h"
#include "local_servers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using net_test::download_harness;
using net_test::local_server;
using orvik::ansi;
namespace image = orvik::tree_image;

namespace {

const char* const feed_type = "application/rss+xml";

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
    explicit silent_server(std::string answer) : answer_(std::move(answer)) {
        listener_ = net_test::listen_on_loopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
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
            clients_.push_back(client);
            char buffer[4096];
            ::recv(client, buffer, sizeof buffer, 0);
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

class hostile_server_test : public ::testing::Test {
protected:
    download_harness harness{2};
    local_server server;

    void SetUp() override { harness.values().download_auto_release = false; }
    orvik::feed_t& record(platform::tree_node* node) { return download_harness::record(node); }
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
    silent_server headers_only("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n"
                               "Content-Length: 5000\r\n\r\n<rss>");
    set_time_limit(1000ms);
    auto* silent = harness.add_feed("Silent", mute.url());
    auto* stalled = harness.add_feed("Stalled", headers_only.url());
    auto* good = harness.add_feed("Good", server.url("/good"));
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(harness.download({silent, stalled, good}, 20s));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
    for (auto* node : {silent, stalled}) {
        EXPECT_EQ(node->image(), image::failed) << node->text();
        EXPECT_NE(record(node).status.find("timed out"), std::string::npos) << record(node).status;
    }
    EXPECT_EQ(good->image(), image::nothing_new); // its items have no dates
    EXPECT_TRUE(std::filesystem::exists(harness.document_path(server.url("/good"))));
}

TEST_F(hostile_server_test, ABodyInflatingPastTheLimitFailsTheFeedAndWritesNothing) {
    std::string items;
    while (items.size() < (orvik::orvikcurl::default_max_body_bytes + (1u << 20)))
        items += "<item><title>x</title></item>";
    const std::string bomb =
        net_test::compressed("<rss><channel><title>B</title>" + items + "</channel></rss>", true);
    ASSERT_LT(bomb.size(), 200000u);
    server.routes().Get("/bomb", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_header("Content-Length", std::to_string(bomb.size()));
        response.set_content(bomb, feed_type);
    });
    server.start();
    auto* node = harness.add_feed("Bomb", server.url("/bomb"));
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(node->image(), image::failed);
    EXPECT_EQ(record(node).status, ansi("Документ больше 16 МБ."));
    EXPECT_FALSE(std::filesystem::exists(harness.document_path(server.url("/bomb"))));
    EXPECT_FALSE(std::filesystem::exists(harness.page_path(server.url("/bomb"))));
}

TEST_F(hostile_server_test, AnErrorAnswerAfterAGoodDownloadKeepsWhatWasStored) {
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
    const std::string document =
        test_support::read_bytes(harness.document_path(server.url("/feed")));
    const std::string page = test_support::read_bytes(harness.page_path(server.url("/feed")));
    for (const int answer : {500, 401, 403, 404, 503}) {
        SCOPED_TRACE(answer);
        status = answer;
        ASSERT_TRUE(harness.download({node}));
        EXPECT_EQ(node->image(), image::failed);
        EXPECT_EQ(record(node).status, ansi("Ошибка HTTP ") + std::to_string(answer) + ".");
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
        std::lock_guard lock(mutex);
        authorizations.push_back(request.get_header_value("Authorization"));
        if (authorizations.back().empty()) {
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"feeds\"");
            return;
        }
        response.set_content(rss(1), feed_type);
    });
    server.start();
    harness.values().download_user = "global";
    harness.values().download_password = "global-secret";
    const std::string plain = server.url("/feed");
    const std::string with_login = "http://reader:p%40ss@" + plain.substr(7);
    auto* node = harness.add_feed("Private", with_login);
    harness.list.set_modified(false);
    ASSERT_TRUE(harness.download({node}));
    EXPECT_EQ(node->image(), image::nothing_new) << record(node).status;
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(authorizations.size(), 2u);
        EXPECT_EQ(authorizations[1], "Basic cmVhZGVyOnBAc3M="); // reader:p@ss
    }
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

} // namespace
