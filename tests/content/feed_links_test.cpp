// Finding the feed links a page declares in its head.

#include "content/ansi.h"
#include "content/feed_links.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

std::string describe(const std::vector<feed_link>& links) {
    std::string text;
    for (const feed_link& link : links)
        text += link.title + "|" + link.address + ";";
    return text;
}

// The values of rel and type are compared with their case, so "Alternate" and
// "application/RSS+xml" give nothing. The RSS, Atom and RDF types count as feeds, while
// "text/html" does not, even with rel="alternate".
TEST(FindFeedLinks, FindsOnlyAlternateFeedLinksDirectlyInTheHead) {
    const struct {
        const char* name;
        const char* page;
        const char* found;
    } cases[] = {
        {"one link",
         "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" title=\"T\" "
         "href=\"http://x/rss\"/></head></html>",
         "T|http://x/rss;"},
        {"none", "<html><head><title>t</title></head><body/></html>", ""},
        {"capital in rel",
         "<html><head><link rel=\"Alternate\" type=\"application/rss+xml\" href=\"a\"/></head>"
         "</html>",
         ""},
        {"capitals in type",
         "<html><head><link rel=\"alternate\" type=\"application/RSS+xml\" href=\"a\"/></head>"
         "</html>",
         ""},
        {"link in the body",
         "<html><head/><body><link rel=\"alternate\" type=\"application/rss+xml\" "
         "href=\"a\"/></body></html>",
         ""},
        {"other types",
         "<html><head><link rel=\"alternate\" type=\"text/html\" href=\"a\"/>"
         "<link rel=\"alternate\" type=\"application/rdf+xml\" href=\"http://x/r\"/></head>"
         "</html>",
         "|http://x/r;"},
        {"several links",
         "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" title=\"R\" "
         "href=\"http://x/r\"/><link rel=\"alternate\" type=\"application/atom+xml\" "
         "title=\"A\" href=\"http://x/a\"/></head></html>",
         "R|http://x/r;A|http://x/a;"},
        {"not html", "just some text, no tags", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, which would otherwise show just the two strings.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(find_feed_links_in_page(c.page)), c.found);
    }
}

// Gives each link its index as the title, so a result tells which of several equal addresses was
// kept. Addresses go into the page unescaped, so one with a double quote would end the attribute
// early.
std::string page_with_links(const std::vector<std::string>& addresses) {
    std::string page = "<html><head>";
    for (size_t i = 0; i < addresses.size(); ++i)
        page += "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"" +
                std::to_string(i) + "\" href=\"" + addresses[i] + "\"/>";
    return page + "</head></html>";
}

TEST(FindFeedLinks, KeepsOnlyWebAndFeedAddressesEachOnceInPageOrder) {
    const struct {
        const char* name;
        std::vector<std::string> hrefs;
        const char* found;
    } cases[] = {
        {"schemes that are no feed",
         {"javascript:alert(1)", "JavaScript:alert(1)", "file:///etc/passwd",
          "data:text/xml,<rss/>", "vbscript:x", "mailto:a@b", "ftp://host/rss"},
         ""},
        {"web and feed addresses, any case",
         {"http://a/rss", "HTTPS://b/atom", "feed://c/rss", "feed:https://d/rss", "Http://e/"},
         "0|http://a/rss;1|HTTPS://b/atom;2|feed://c/rss;3|feed:https://d/rss;4|Http://e/;"},
        {"relative addresses without a base stay as written; empty ones and fragments go",
         {"/rss", "rss.xml", "//host/rss", "", "http:", "#top"},
         "0|/rss;1|rss.xml;2|//host/rss;"},
        {"a hidden scheme behind blanks or a control byte",
         {" javascript:x", "\tdata:x", "http://a/\x01rss", "http://a/\nrss"},
         ""},
        {"blanks around a good address are dropped",
         {"  http://a/rss\t", "\nhttps://b/rss "},
         "0|http://a/rss;1|https://b/rss;"},
        {"repeats keep the first title and place",
         {"http://a/rss", "http://b/rss", "http://a/rss", " http://b/rss", "http://c/rss"},
         "0|http://a/rss;1|http://b/rss;4|http://c/rss;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(find_feed_links_in_page(page_with_links(c.hrefs))), c.found);
    }
}

TEST(FindFeedLinks, RelativeLinksResolveAgainstTheBaseThePagesAddressOrItsCanonicalLink) {
    const std::string links = "<link rel=\"alternate\" type=\"application/rss+xml\" "
                              "href=\"/feed/\"/><link rel=\"alternate\" "
                              "type=\"application/atom+xml\" href=\"comments/feed\"/>"
                              "<link rel=\"alternate\" type=\"application/rss+xml\" "
                              "href=\"//cdn.test/rss\"/>";
    const struct {
        const char* name;
        std::string head;
        const char* page_address;
        const char* found;
    } cases[] = {
        {"the page's address", links, "https://site.test/blog/post.html",
         "|https://site.test/feed/;|https://site.test/blog/comments/feed;|https://cdn.test/rss;"},
        {"a base before the page's address", "<base href=\"http://other.test/a/b/\"/>" + links,
         "https://site.test/blog/",
         "|http://other.test/feed/;|http://other.test/a/b/comments/feed;|http://cdn.test/rss;"},
        {"a relative base against the page's address", "<base href=\"/x/\"/>" + links,
         "https://site.test/blog/",
         "|https://site.test/feed/;|https://site.test/x/comments/feed;"
         "|https://cdn.test/rss;"},
        {"the canonical link of a page with no address",
         "<link rel=\"canonical\" href=\"https://canon.test/en/\"/>" + links, "",
         "|https://canon.test/feed/;|https://canon.test/en/comments/feed;|https://cdn.test/rss;"},
        {"a base after the links still counts", links + "<base href=\"http://b.test/\"/>", "",
         "|http://b.test/feed/;|http://b.test/comments/feed;|http://cdn.test/rss;"},
        {"nothing to resolve against", links, "", "|/feed/;|comments/feed;|//cdn.test/rss;"},
        {"a base that is no web address", "<base href=\"file:///home/\"/>" + links, "",
         "|/feed/;|comments/feed;|//cdn.test/rss;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(find_feed_links_in_page("<html><head>" + c.head + "</head></html>",
                                                   c.page_address)),
                  c.found);
    }
}

TEST(FindFeedLinks, JsonFeedsAreFoundLikeTheOthers) {
    EXPECT_EQ(describe(find_feed_links_in_page(
                  "<html><head><link rel=\"alternate\" type=\"application/feed+json\" "
                  "title=\"J\" href=\"/feed.json\"/></head></html>",
                  "http://127.0.0.1:8080/")),
              "J|http://127.0.0.1:8080/feed.json;");
}

// A list as long as a hostile or broken page might hold, with equal addresses at nearly every
// place. The script address at 500 is refused and the last one is new, so the result has the
// titles 0 and 99999.
TEST(FindFeedLinks, AHundredThousandCopiesOfOneLinkGiveOneLink) {
    std::vector<std::string> hrefs(100000, "http://a/rss");
    hrefs[500] = "javascript:alert(1)";
    hrefs.back() = "http://z/rss";
    const auto links = find_feed_links_in_page(page_with_links(hrefs));
    EXPECT_EQ(describe(links), "0|http://a/rss;99999|http://z/rss;");
}

TEST(FindFeedLinks, AnHtml5PageWithUnclosedLinksGivesEveryLinkInTheProgramsText) {
    const auto links = find_feed_links_in_page(test_support::read_bytes(
        test_support::data_file("html-page-two-feed-links-unclosed.html")));
    // The title is expected in windows-1251, the program's own encoding, which is why the literal
    // goes through ansi. The two links are expected in page order.
    EXPECT_EQ(describe(links), ansi("Записи блога") + "|https://blog.example/feed.rss;" +
                                   "Comments|https://blog.example/comments.atom;");
}

} // namespace
