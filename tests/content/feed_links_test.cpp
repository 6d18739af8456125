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
         "<link rel=\"alternate\" type=\"application/rdf+xml\" href=\"r\"/></head></html>",
         "|r;"},
        {"several links",
         "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" title=\"R\" "
         "href=\"r\"/><link rel=\"alternate\" type=\"application/atom+xml\" title=\"A\" "
         "href=\"a\"/></head></html>",
         "R|r;A|a;"},
        {"not html", "just some text, no tags", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(find_feed_links_in_page(c.page)), c.found);
    }
}

TEST(FindFeedLinks, AnHtml5PageWithUnclosedLinksGivesEveryLinkInTheProgramsText) {
    const auto links = find_feed_links_in_page(test_support::read_bytes(
        test_support::data_file("html-page-two-feed-links-unclosed.html")));
    EXPECT_EQ(describe(links), ansi("Записи блога") + "|https://blog.example/feed.rss;" +
                                   "Comments|https://blog.example/comments.atom;");
}

} // namespace
