// The transfer wrapper through a real tinyproxy on 127.0.0.1.

#include <gtest/gtest.h>

#include "local_servers.h"
#include "net/orvikcurl.h"

namespace {

using orvik::orvikcurl;
using orvik::orvikcurl_exception;

class orvikcurl_proxy_test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!net_test::tinyproxy_server::available())
            GTEST_SKIP() << "tinyproxy is not installed";
        for (const char* name : {"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY",
                                 "all_proxy", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        curl_global_init(CURL_GLOBAL_ALL);
        server.routes().Get("/feed", [](const httplib::Request& request,
                                        httplib::Response& response) {
            // The proxy announces itself in Via; the body shows the request came through it.
            response.set_content("via " + request.get_header_value("Via"), "application/rss+xml");
        });
        server.start();
    }
    void TearDown() override { curl_global_cleanup(); }

    net_test::local_server server;
};

TEST_F(orvikcurl_proxy_test, RequestsGoThroughTheProxyWithAndWithoutAuthentication) {
    struct case_t {
        const char* name;
        bool proxy_demands_login, port_in_host;
        std::string user, password;
        bool reaches_server;
    };
    const case_t cases[] = {
        {"open proxy, separate port", false, false, "", "", true},
        {"open proxy, port in host", false, true, "", "", true},
        {"login given", true, false, "proxyuser", "proxy-pw", true},
        {"no login", true, false, "", "", false},
        {"wrong password", true, false, "proxyuser", "wrong", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net_test::tinyproxy_server proxy(c.proxy_demands_login ? "proxyuser" : "",
                                         c.proxy_demands_login ? "proxy-pw" : "");
        ASSERT_TRUE(proxy.ready());
        orvikcurl transfer;
        transfer.header_callback = &orvikcurl::collect_header;
        transfer.header_context = &transfer;
        transfer.proxy_host = "127.0.0.1";
        transfer.proxy_port = proxy.port();
        if (c.port_in_host) {
            transfer.proxy_host += ":" + std::to_string(proxy.port());
            transfer.proxy_port = 0;
        }
        transfer.proxy_user = c.user;
        transfer.proxy_password = c.password;
        const auto& body = transfer.get(server.url("/feed"));
        if (c.reaches_server) {
            EXPECT_NE(body.find("via "), std::string::npos);
            EXPECT_NE(body.find("tinyproxy"), std::string::npos) << body;
        } else {
            // The proxy's refusal is an HTTP answer, not a transfer failure.
            EXPECT_EQ(body.find("via "), std::string::npos) << body;
            const long status = transfer.info_long(CURLINFO_RESPONSE_CODE);
            EXPECT_TRUE(status == 407 || status == 401) << status; // tinyproxy uses both
        }
    }
}

TEST_F(orvikcurl_proxy_test, ClearingTheProxyHostGoesDirect) {
    net_test::tinyproxy_server proxy;
    ASSERT_TRUE(proxy.ready());
    orvikcurl transfer;
    transfer.proxy_host = "127.0.0.1";
    transfer.proxy_port = proxy.port();
    EXPECT_NE(transfer.get(server.url("/feed")).find("tinyproxy"), std::string::npos);
    transfer.proxy_host.clear();
    transfer.proxy_port = 0;
    EXPECT_EQ(transfer.get(server.url("/feed")), "via ");
}

} // namespace
