// Finding the feeds behind an address as one is typed or dropped, against sites served on
// 127.0.0.1: a feed, a home page declaring its feeds (relative links resolved), a page that
// declares none but keeps one at a usual place, and a site with nothing at all.

#include "local_servers.h"

#include "content/ansi.h"
#include "net/feed_finder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

using namespace orvik;

namespace {

using net_test::local_server;

const std::string rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Site "
                        "news</title><item><title>One</title></item></channel></rss>";
const std::string json =
    R"({"version":"https://jsonfeed.org/version/1.1","title":"Site JSON","items":[]})";

std::string home_page(const std::string& head) {
    return "<!DOCTYPE html><html><head><title>Home</title>" + head +
           "</head><body><p>Welcome</p></body></html>";
}

std::string describe(const found_feeds& found) {
    std::string text;
    for (const feed_link& link : found.links)
        text += link.title + "|" + link.address + ";";
    return text;
}

struct site {
    // path -> (content type, body); anything else is 404.
    std::map<std::string, std::pair<std::string, std::string>> documents;
};

TEST(find_feeds, AnAddressGivesItsFeedTheFeedsItsPageDeclaresOrAFeedAtAUsualPlace) {
    const struct {
        const char* name;
        site served;
        const char* asked;
        found_feeds::kind outcome;
        const char* found; // {root} stands for the server's address
    } cases[] = {
        {"a feed",
         {{{"/news.xml", {"application/rss+xml", rss}}}},
         "/news.xml",
         found_feeds::kind::feed,
         "Site news|{root}/news.xml;"},
        {"a JSON feed",
         {{{"/feed.json", {"application/feed+json", json}}}},
         "/feed.json",
         found_feeds::kind::feed,
         "Site JSON|{root}/feed.json;"},
        {"a home page with relative links",
         {{{"/",
            {"text/html",
             home_page("<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Posts\" "
                       "href=\"/feed/\"><link rel=\"alternate\" type=\"application/atom+xml\" "
                       "title=\"Comments\" href=\"comments/feed\"><link rel=\"alternate\" "
                       "type=\"application/feed+json\" title=\"JSON\" href=\"feed.json\">")}}}},
         "/",
         found_feeds::kind::links,
         "Posts|{root}/feed/;Comments|{root}/comments/feed;JSON|{root}/feed.json;"},
        {"a page with no links but a feed at /rss.xml and /index.xml",
         {{{"/blog/", {"text/html", home_page("")}},
           {"/rss.xml", {"application/rss+xml", rss}},
           {"/index.xml", {"text/xml", rss}},
           {"/feed", {"text/html", home_page("")}}}},
         "/blog/",
         found_feeds::kind::guessed,
         "Site news|{root}/rss.xml;Site news|{root}/index.xml;"},
        {"a page with nothing anywhere",
         {{{"/", {"text/html", home_page("")}}}},
         "/",
         found_feeds::kind::none,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        local_server server;
        const auto documents = c.served.documents;
        server.routes().Get(
            ".*", [documents](const httplib::Request& request, httplib::Response& response) {
                const auto found = documents.find(request.path);
                if (found == documents.end()) {
                    response.status = 404;
                    return;
                }
                response.set_content(found->second.second, found->second.first);
            });
        server.start();
        const std::string root = server.url("");
        const found_feeds found = find_feeds(root + c.asked, finder_limits());
        EXPECT_EQ(found.outcome, c.outcome);
        std::string expected = c.found;
        for (size_t at; (at = expected.find("{root}")) != std::string::npos;)
            expected.replace(at, 6, root);
        EXPECT_EQ(describe(found), ansi(expected));
    }
}

TEST(find_feeds, AnAddressThatCannotBeFetchedSaysWhy) {
    local_server server;
    server.routes().Get("/gone", [](const httplib::Request&, httplib::Response& response) {
        response.status = 410;
    });
    server.start();
    const found_feeds gone = find_feeds(server.url("/gone"), finder_limits());
    EXPECT_EQ(gone.outcome, found_feeds::kind::failed);
    EXPECT_EQ(gone.message, ansi("Ошибка HTTP 410."));
    const found_feeds refused = find_feeds("http://127.0.0.1:1/", finder_limits());
    EXPECT_EQ(refused.outcome, found_feeds::kind::failed);
    EXPECT_FALSE(refused.message.empty());
}

TEST(find_feeds, APageLargerThanTheLimitIsRefusedLikeAFeed) {
    local_server server;
    server.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(home_page(std::string(200000, ' ')), "text/html");
    });
    server.start();
    finder_limits limits;
    limits.max_body_bytes = 100000;
    EXPECT_EQ(find_feeds(server.url("/"), limits).outcome, found_feeds::kind::failed);
}

TEST(ToolDiscover, AnAddressIsFetchedAndItsFeedsPrintedWithAbsoluteAddresses) {
    local_server server;
    server.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            home_page("<base href=\"/blog/\"><link rel=\"alternate\" "
                      "type=\"application/rss+xml\" title=\"Записи\" href=\"rss\">"),
            "text/html; charset=utf-8");
    });
    server.routes().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(home_page(""), "text/html");
    });
    server.start();
    const auto found = test_support::run({ORVIK_TOOL_PATH, "discover", server.url("/")});
    EXPECT_EQ(found.exit_code, 0) << found.err;
    EXPECT_EQ(found.out, "Записи\t" + server.url("/blog/rss") + "\n");
    const auto none = test_support::run({ORVIK_TOOL_PATH, "discover", server.url("/empty")});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_FALSE(none.err.empty());
}

} // namespace
