// The transfer wrapper against real servers on 127.0.0.1.

#include "net/orvikcurl.h"

#include "content/ansi.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "local_servers.h"

namespace {

using orvik::ansi;
using orvik::failure_reason;
using orvik::orvikcurl;
using orvik::orvikcurl_exception;

using namespace std::chrono_literals;
using net_test::compressed;
using net_test::local_server;

std::string md5_hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string result;
    for (unsigned i = 0; i < size; ++i)
        result += {hex[digest[i] >> 4], hex[digest[i] & 15]};
    return result;
}

std::string base64(const std::string& text) {
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
    out.resize(size);
    return out;
}

// The name=value and name="value" fields of a Digest authorization header.
std::map<std::string, std::string> digest_fields(std::string_view header) {
    std::map<std::string, std::string> fields;
    header.remove_prefix(std::min(header.size(), std::string_view("Digest ").size()));
    while (!header.empty()) {
        const auto equals = header.find('=');
        if (equals == std::string_view::npos)
            break;
        auto name = header.substr(0, equals);
        name.remove_prefix(std::min(name.find_first_not_of(", "), name.size()));
        header.remove_prefix(equals + 1);
        const bool quoted = !header.empty() && header.front() == '"';
        if (quoted)
            header.remove_prefix(1);
        const auto end = header.find(quoted ? '"' : ',');
        fields[std::string(name)] = std::string(header.substr(0, end));
        header.remove_prefix(end == std::string_view::npos ? header.size() : end + 1);
    }
    return fields;
}

const std::string feed_user = "reader";
const std::string feed_password = "s3cret:pass";
const std::string realm = "orvik-test";
const std::string nonce = "5b1c0a7e9d";
const std::string rss_type = "application/rss+xml"; // a type httplib never compresses itself

bool digest_matches(const httplib::Request& request) {
    const auto header = request.get_header_value("Authorization");
    if (header.rfind("Digest ", 0) != 0)
        return false;
    auto f = digest_fields(header);
    const auto ha1 = md5_hex(feed_user + ":" + realm + ":" + feed_password);
    const auto ha2 = md5_hex(request.method + ":" + f["uri"]);
    const auto expected =
        md5_hex(ha1 + ":" + nonce + ":" + f["nc"] + ":" + f["cnonce"] + ":" + f["qop"] + ":" + ha2);
    return f["username"] == feed_user && f["nonce"] == nonce && f["response"] == expected;
}

// A server stalling after the first bytes of a long body until it is released.
struct stall_gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

class orvikcurl_test : public ::testing::Test {
protected:
    void SetUp() override {
        // Requests to the test servers must never go to a proxy from the environment.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY",
                                 "all_proxy", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        curl_global_init(CURL_GLOBAL_ALL);
        add_routes(server.routes());
        server.start();
        transfer.header_callback = &orvikcurl::collect_header;
        transfer.header_context = &transfer;
    }
    void TearDown() override {
        gate.release();
        curl_global_cleanup();
    }

    void add_routes(httplib::Server& routes) {
        routes.Get("/feed", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("ETag", "\"v1-abc\"");
            response.set_header("Last-Modified", "Tue, 15 Dec 2026 06:00:00 GMT");
            response.set_header("Server", "test-server/1.0");
            response.set_header("X-Twice", "first");
            response.set_header("X-Twice", "second");
            response.set_content("<rss version=\"2.0\"/>", rss_type);
        });
        routes.Get("/lower-case-etag", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("etag", "\"v2\"");
            response.set_content("x", rss_type);
        });
        routes.Get("/request-headers",
                   [](const httplib::Request& request, httplib::Response& response) {
                       std::string listing;
                       for (const auto& [name, value] : request.headers)
                           listing += name + ": " + value + "\n";
                       response.set_content(listing, "application/octet-stream");
                   });
        routes.Get(R"(/encoded/(gzip|deflate))",
                   [](const httplib::Request& request, httplib::Response& response) {
                       const std::string encoding = request.matches[1];
                       response.set_header("Content-Encoding", encoding);
                       response.set_content(compressed(long_text(), encoding == "gzip"), rss_type);
                   });
        routes.Get(R"(/hop/(\d+))",
                   [](const httplib::Request& request, httplib::Response& response) {
                       const int left = std::stoi(request.matches[1]);
                       if (left == 0)
                           response.set_content("arrived", rss_type);
                       else
                           response.set_redirect("/hop/" + std::to_string(left - 1));
                   });
        routes.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/passwd");
        });
        routes.Get("/to-ftp", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1:" + std::to_string(server.port()) + "/x");
        });
        routes.Get("/basic", [](const httplib::Request& request, httplib::Response& response) {
            const auto expected = "Basic " + base64(feed_user + ":" + feed_password);
            if (request.get_header_value("Authorization") == expected)
                return response.set_content("welcome", rss_type);
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"" + realm + "\"");
            response.set_content("denied", rss_type);
        });
        routes.Get("/digest", [](const httplib::Request& request, httplib::Response& response) {
            if (digest_matches(request))
                return response.set_content("welcome", rss_type);
            response.status = 401;
            response.set_header("WWW-Authenticate", "Digest realm=\"" + realm + "\", nonce=\"" +
                                                        nonce + "\", qop=\"auth\", algorithm=MD5");
            response.set_content("denied", rss_type);
        });
        routes.Get("/empty", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", rss_type);
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not here", rss_type);
        });
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                100000, rss_type, [this](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset == 0)
                        return sink.write(long_text().data(), 1000);
                    std::unique_lock lock(gate.mutex);
                    gate.changed.wait_for(lock, 10s, [this] { return gate.released; });
                    return false;
                });
        });
    }

    static const std::string& long_text() {
        static const std::string text = [] {
            std::string result;
            for (int i = 0; i < 400; ++i)
                result += "<item><title>Item " + std::to_string(i) + "</title></item>\n";
            return result;
        }();
        return text;
    }

    stall_gate gate; // before the server, whose stall handler waits on it
    local_server server;
    orvikcurl transfer;
};

TEST_F(orvikcurl_test, HeadReturnsNoBodyButCollectsTheHeaders) {
    EXPECT_EQ(transfer.head(server.url("/feed")), "");
    EXPECT_EQ(transfer.url, server.url("/feed"));
    EXPECT_EQ(transfer.headers["ETag"], "\"v1-abc\"");
    EXPECT_EQ(transfer.headers["Last-Modified"], "Tue, 15 Dec 2026 06:00:00 GMT");
    EXPECT_EQ(transfer.headers["Server"], "test-server/1.0");
    EXPECT_EQ(transfer.headers["X-Twice"], "first");
    ASSERT_TRUE(transfer.headers.contains("HTTP/1.1 200 OK"));
    EXPECT_EQ(transfer.headers["HTTP/1.1 200 OK"], "");
}

TEST_F(orvikcurl_test, GetAfterHeadOnTheSameHandleFetchesTheBody) {
    transfer.head(server.url("/feed"));
    EXPECT_EQ(transfer.get(server.url("/feed")), "<rss version=\"2.0\"/>");
    EXPECT_EQ(transfer.body(), "<rss version=\"2.0\"/>");
    EXPECT_EQ(transfer.headers["ETag"], "\"v1-abc\"");
}

TEST_F(orvikcurl_test, HeaderNamesAreCaseSensitive) {
    transfer.get(server.url("/lower-case-etag"));
    EXPECT_FALSE(transfer.headers.contains("ETag"));
    EXPECT_EQ(transfer.headers["etag"], "\"v2\"");
}

TEST_F(orvikcurl_test, HeadersAreNotCollectedWithoutAHeaderContext) {
    transfer.header_context = nullptr;
    transfer.get(server.url("/feed"));
    EXPECT_TRUE(transfer.headers.empty());
}

TEST_F(orvikcurl_test, UserAgentAndContentEncodingAreAnnounced) {
    struct case_t {
        bool accept_compressed;
        const char* accept_encoding;
    };
    for (const auto& c : {case_t{true, "gzip, deflate"}, case_t{false, "identity"}}) {
        transfer.accept_compressed = c.accept_compressed;
        const auto listing = transfer.get(server.url("/request-headers"));
        EXPECT_NE(listing.find("User-Agent: orvik rss aggregator\n"), std::string::npos);
        EXPECT_NE(listing.find(std::string("Accept-Encoding: ") + c.accept_encoding + "\n"),
                  std::string::npos)
            << listing;
        EXPECT_EQ(listing.find("Authorization"), std::string::npos);
    }
}

TEST_F(orvikcurl_test, BodiesComeBackAsTheServerMeantThem) {
    struct case_t {
        const char* path;
        bool accept_compressed;
        std::string body;
    };
    const case_t cases[] = {
        {"/encoded/gzip", true, long_text()},
        {"/encoded/deflate", true, long_text()},
        {"/encoded/gzip", false, long_text()}, // sent although not asked for: still decoded
        {"/empty", true, ""},
        {"/missing", true, "not here"}, // an HTTP error status is not a transfer failure
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        transfer.accept_compressed = c.accept_compressed;
        EXPECT_EQ(transfer.get(server.url(c.path)), c.body);
    }
}

TEST_F(orvikcurl_test, TenRedirectsAreFollowedAndTheEleventhFails) {
    struct case_t {
        int hops;
        bool succeeds;
    };
    for (const auto& c : {case_t{0, true}, case_t{1, true}, case_t{10, true}, case_t{11, false}}) {
        SCOPED_TRACE(c.hops);
        const auto address = server.url("/hop/" + std::to_string(c.hops));
        if (c.succeeds) {
            EXPECT_EQ(transfer.get(address), "arrived");
            EXPECT_EQ(transfer.info_long(CURLINFO_REDIRECT_COUNT), c.hops);
            EXPECT_EQ(transfer.statistics().redirect_count, c.hops);
        } else {
            EXPECT_THROW(transfer.get(address), orvikcurl_exception);
            EXPECT_NE(std::string(transfer.error_text()), "");
        }
    }
}

TEST_F(orvikcurl_test, OnlyHttpAndHttpsAreFetchedAlsoOnRedirects) {
    for (const auto& address :
         {server.url("/to-file"), server.url("/to-ftp"), std::string("file:///etc/passwd"),
          std::string("ftp://127.0.0.1/"), std::string("gopher://127.0.0.1/")}) {
        SCOPED_TRACE(address);
        try {
            transfer.get(address);
            ADD_FAILURE() << "fetched " << transfer.body();
        } catch (const orvikcurl_exception& failure) {
            EXPECT_NE(std::string(failure.what()), "");
        }
        EXPECT_EQ(transfer.body().find("root:"), std::string::npos);
    }
}

TEST_F(orvikcurl_test, ServerAuthenticationBasicAndDigest) {
    struct case_t {
        const char* path;
        std::string user, password;
        const char* body;
    };
    const case_t cases[] = {
        {"/basic", feed_user, feed_password, "welcome"},
        {"/basic", feed_user, "wrong", "denied"},
        {"/basic", "", "", "denied"},
        {"/digest", feed_user, feed_password, "welcome"},
        {"/digest", feed_user, "wrong", "denied"},
        {"/basic", "", "", "denied"}, // credentials of the previous request are not reused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.user + ":" + c.password);
        transfer.user = c.user;
        transfer.password = c.password;
        EXPECT_EQ(transfer.get(server.url(c.path)), c.body);
    }
}

TEST_F(orvikcurl_test, StatisticsDescribeTheLastTransfer) {
    transfer.accept_compressed = false;
    const auto& body = transfer.get(server.url("/hop/3"));
    const auto figures = transfer.statistics();
    EXPECT_EQ(figures.download_bytes, body.size());
    EXPECT_GT(figures.header_bytes, 4 * 30); // four responses
    EXPECT_GT(figures.request_bytes, 4 * 40);
    EXPECT_EQ(figures.upload_bytes, 0);
    EXPECT_EQ(figures.redirect_count, 3);
    EXPECT_GT(figures.total_seconds, 0);
    EXPECT_GE(figures.download_speed, 0);
    EXPECT_EQ(transfer.info_double(CURLINFO_TOTAL_TIME), figures.total_seconds);
    EXPECT_EQ(transfer.info_long(CURLINFO_HEADER_SIZE), figures.header_bytes);
}

struct progress_log {
    curl_off_t expected = 0, received = 0;
    // Aborts the transfer once this many bytes came in; 0 never does.
    curl_off_t stop_at = 0;
};

int record_progress(void* context, curl_off_t expected, curl_off_t received, curl_off_t,
                    curl_off_t) {
    auto* log = static_cast<progress_log*>(context);
    log->expected = std::max(log->expected, expected);
    log->received = std::max(log->received, received);
    return log->stop_at > 0 && log->received >= log->stop_at ? 1 : 0;
}

TEST_F(orvikcurl_test, ProgressReportsExpectedAndReceivedSizes) {
    progress_log log;
    transfer.progress_callback = &record_progress;
    transfer.progress_context = &log;
    transfer.accept_compressed = false;
    const auto& body = transfer.get(server.url("/missing"));
    EXPECT_EQ(log.expected, static_cast<curl_off_t>(body.size()));
    EXPECT_EQ(log.received, static_cast<curl_off_t>(body.size()));
}

// The server holds the rest of its body for longer than the test runs: only the callback's
// abort ends the transfer, and the failure says so.
TEST_F(orvikcurl_test, StallingServerIsAbortedThroughTheProgressCallback) {
    progress_log log;
    log.stop_at = 1000;
    transfer.progress_callback = &record_progress;
    transfer.progress_context = &log;
    try {
        transfer.get(server.url("/stall"));
        FAIL() << "no failure";
    } catch (const orvikcurl_exception& failure) {
        EXPECT_EQ(failure.reason(), ansi("Загрузка прервана."));
    }
    gate.release();
    EXPECT_EQ(log.expected, 100000);
    EXPECT_EQ(log.received, 1000);
    EXPECT_EQ(transfer.body().size(), 1000u);
}

TEST_F(orvikcurl_test, RefusedConnectionFailsWithTheLibraryText) {
    const auto address = "http://127.0.0.1:" + std::to_string(net_test::free_loopback_port());
    try {
        transfer.get(address + "/feed");
        FAIL() << "no failure";
    } catch (const orvikcurl_exception& failure) {
        EXPECT_EQ(std::string(failure.what()), transfer.error_text());
        EXPECT_NE(std::string(failure.what()).find("127.0.0.1"), std::string::npos);
    }
}

TEST(orvikcurl_failure_reason, SaysInRussianWhatTheUserCanActOn) {
    struct case_t {
        CURLcode code;
        const char* library_text;
        long timeout_ms;
        const char* reason;
    };
    for (const auto& c : {
             case_t{CURLE_OPERATION_TIMEDOUT,
                    "Operation timed out after 60001 milliseconds with 0 out of 0 bytes received",
                    30000, "Сервер не ответил за 60 с."},
             case_t{CURLE_OPERATION_TIMEDOUT, "Connection timed out after 1499 milliseconds", 0,
                    "Сервер не ответил за 1 с."},
             case_t{CURLE_OPERATION_TIMEDOUT, "Timeout was reached", 45000,
                    "Сервер не ответил за 45 с."},
             case_t{CURLE_OPERATION_TIMEDOUT, "Timeout was reached", 0,
                    "Сервер не ответил вовремя."},
             case_t{CURLE_COULDNT_CONNECT, "Failed to connect to host port 80: Connection refused",
                    0, "Не удалось соединиться с сервером."},
             case_t{CURLE_URL_MALFORMAT, "URL using bad/illegal format or missing URL", 0,
                    "Неверный адрес."},
             case_t{CURLE_UNSUPPORTED_PROTOCOL, "Protocol \"gopher\" not supported", 0,
                    "Неверный адрес."},
             case_t{CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: feeds.example", 0,
                    "Сервер не найден."},
             case_t{CURLE_PEER_FAILED_VERIFICATION,
                    "SSL certificate problem: self-signed certificate", 0,
                    "Сертификат сервера не прошёл проверку."},
             case_t{CURLE_SSL_CONNECT_ERROR, "OpenSSL SSL_connect: SSL_ERROR_SYSCALL", 0,
                    "Не удалось установить защищённое соединение."},
             case_t{CURLE_SSL_CACERT_BADFILE, "error setting certificate file", 0,
                    "Ошибка сертификата защищённого соединения."},
             case_t{CURLE_TOO_MANY_REDIRECTS, "Maximum (10) redirects followed", 0,
                    "Слишком много перенаправлений."},
             case_t{CURLE_GOT_NOTHING, "Empty reply from server", 0,
                    "Сервер закрыл соединение, ничего не ответив."},
             case_t{CURLE_RECV_ERROR, "Recv failure: Connection reset by peer", 0,
                    "Соединение с сервером прервалось."},
             case_t{CURLE_FILESIZE_EXCEEDED, "Maximum file size exceeded", 0,
                    "Ошибка сети (код 63)."},
         }) {
        EXPECT_EQ(failure_reason(c.code, c.library_text, c.timeout_ms), ansi(c.reason))
            << c.library_text;
    }
}

TEST_F(orvikcurl_test, AFailureGivesItsReasonAndKeepsTheLibraryText) {
    const auto refused = "http://127.0.0.1:" + std::to_string(net_test::free_loopback_port());
    struct case_t {
        std::string address;
        long timeout_ms;
        const char* reason;
    };
    for (const auto& c : {case_t{refused + "/feed", 0, "Не удалось соединиться с сервером."},
                          case_t{"http://[::1/feed", 0, "Неверный адрес."},
                          case_t{server.url("/stall"), 1000, "Сервер не ответил за 1 с."}}) {
        SCOPED_TRACE(c.address);
        transfer.set_transfer_timeout(c.timeout_ms);
        try {
            transfer.get(c.address);
            ADD_FAILURE() << "no failure";
        } catch (const orvikcurl_exception& failure) {
            EXPECT_EQ(failure.reason(), ansi(c.reason)) << failure.what();
            EXPECT_NE(std::string(failure.what()), failure.reason());
        }
    }
    gate.release();
}

TEST_F(orvikcurl_test, NoCredentialAppearsInAnErrorText) {
    const auto closed_port = std::to_string(net_test::free_loopback_port());
    struct case_t {
        std::string address, proxy_host;
    };
    const case_t cases[] = {
        {"http://127.0.0.1:" + closed_port + "/", ""},
        {"http://feeduser:feedpw@127.0.0.1:" + closed_port + "/", ""},
        {server.url("/feed"), "127.0.0.1:" + closed_port},
        {server.url("/feed"), "http://proxyuser:proxypw@127.0.0.1:" + closed_port},
        {server.url("/feed"), "gopher://proxyuser:proxypw@127.0.0.1:" + closed_port},
        {server.url("/feed"), "http://proxyuser:proxypw@[::1"},
        {"http://feeduser:feedpw@[::1/", ""},
    };
    transfer.user = "feeduser";
    transfer.password = "feedpw";
    transfer.proxy_user = "proxyuser";
    transfer.proxy_password = "proxypw";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address + " via " + c.proxy_host);
        transfer.proxy_host = c.proxy_host;
        try {
            transfer.get(c.address);
            ADD_FAILURE() << "no failure";
        } catch (const orvikcurl_exception& failure) {
            const std::string text = failure.what();
            EXPECT_NE(text, "");
            EXPECT_EQ(text.find("feedpw"), std::string::npos) << text;
            EXPECT_EQ(text.find("proxypw"), std::string::npos) << text;
        }
    }
}

TEST(orvikcurl_tls, SelfSignedCertificateIsRefused) {
    test_support::temp_dir dir;
    const auto files = net_test::make_self_signed_certificate(dir);
    if (files.certificate.empty())
        GTEST_SKIP() << "the openssl command cannot make a certificate";
    curl_global_init(CURL_GLOBAL_ALL);
    {
        local_server server(
            std::make_unique<httplib::SSLServer>(files.certificate.c_str(), files.key.c_str()));
        server.routes().Get("/feed", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("secret", rss_type);
        });
        server.start();
        orvikcurl transfer;
        for (const auto& host : {std::string("127.0.0.1"), std::string("localhost")}) {
            const auto address = "https://" + host + ":" + std::to_string(server.port()) + "/feed";
            try {
                transfer.get(address);
                ADD_FAILURE() << "accepted a self-signed certificate";
            } catch (const orvikcurl_exception& failure) {
                EXPECT_NE(std::string(failure.what()).find("certificate"), std::string::npos)
                    << failure.what();
                EXPECT_EQ(failure.reason(), ansi("Сертификат сервера не прошёл проверку."));
            }
            EXPECT_EQ(transfer.body(), "");
        }
    }
    curl_global_cleanup();
}

TEST(orvikcurl_header_line, SplitsTrimsAndKeepsTheFirstValue) {
    struct case_t {
        const char* line;
        const char* name;
        const char* value;
    };
    const case_t cases[] = {
        {"HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK", ""},
        {"ETag: \"abc\"\r\n", "ETag", "\"abc\""},
        {"Last-Modified: Tue, 15 Dec 2026 06:00:00 GMT\r\n", "Last-Modified",
         "Tue, 15 Dec 2026 06:00:00 GMT"},
        {"X-Colons::: a:b:\r\n", "X-Colons", "a:b:"},
        {"X-Only-Colons:::\r\n", "X-Only-Colons", ""},
        {"  X-Spaced  :   v  \r\n", "X-Spaced", "v"},
        {"X-Tab:\tv\t\r\n", "X-Tab", "\tv\t"},
        {"X-Empty:\r\n", "X-Empty", ""},
    };
    for (const auto& c : cases) {
        orvikcurl transfer;
        transfer.add_header_line(c.line);
        ASSERT_EQ(transfer.headers.size(), 1u) << c.line;
        EXPECT_EQ(transfer.headers.begin()->first, c.name);
        EXPECT_EQ(transfer.headers.begin()->second, c.value) << c.line;
    }
    orvikcurl transfer;
    for (const char* line : {"\r\n", ": no name\r\n", "ETag: 1\r\n", "ETag: 2\r\n"})
        transfer.add_header_line(line);
    EXPECT_EQ(transfer.headers, (std::map<std::string, std::string>{{"ETag", "1"}}));
    EXPECT_EQ(orvikcurl::collect_header(const_cast<char*>("A: b"), 1, 4, nullptr), 4u);
}

TEST(orvikcurl_header_line, UrlUserInformationIsRemoved) {
    struct case_t {
        const char* text;
        const char* expected;
    };
    const case_t cases[] = {
        {"http://u:p@host/x", "http://host/x"},
        {"Failed 'http://u:p@h:1' and https://a@b?c", "Failed 'http://h:1' and https://b?c"},
        {"http://host/path@not-user-info", "http://host/path@not-user-info"},
        {"no address", "no address"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvik::url_without_user_info(c.text), c.expected);
}

} // namespace
