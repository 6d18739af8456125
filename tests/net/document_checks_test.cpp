#include "net/document_checks.h"
#include "net/thread_pool.h"

#include <gtest/gtest.h>

#include <string>

using orvik::parse_memory_estimate;
using orvik::well_formed;

namespace {

TEST(document_checks, WellFormedMeansEveryElementClosedInOrderAndNothingCutOff) {
    struct markup_case {
        std::string document;
        bool whole;
    };
    const std::string feed = "<rss version=\"2.0\"><channel><title>T</title>"
                             "<item><title>a &amp; b</title></item></channel></rss>";
    for (const markup_case& c : {
             markup_case{feed, true},
             markup_case{"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n" + feed +
                             "\n<!-- e -->\n",
                         true},
             markup_case{"<!DOCTYPE rss [<!ENTITY e \"<x>\">]><rss><a/><b x='>'/></rss>", true},
             markup_case{"<rss><![CDATA[<b>not a tag</b>]]><a b=\"</a>\"></a ></rss>", true},
             markup_case{"<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry/></feed>", true},
             markup_case{feed.substr(0, feed.size() - 1), false},
             markup_case{feed.substr(0, feed.size() - 6), false},
             markup_case{feed.substr(0, feed.size() / 2), false},
             markup_case{"<rss><channel><title>T</title>", false},
             markup_case{"<rss><a><b></a></b></rss>", false},
             markup_case{"<rss><br></rss>", false}, // HTML's open tags
             markup_case{"<rss></rss><rss></rss>", false},
             markup_case{"<rss></rss>text", false},
             markup_case{"text<rss></rss>", false},
             markup_case{"<rss><!-- open </rss>", false},
             markup_case{"<rss><![CDATA[ open </rss>", false},
             markup_case{"<rss a=\"open></rss>", false},
             markup_case{"<rss>a < b</rss>", false},
             markup_case{"", false},
             markup_case{"   ", false},
         }) {
        EXPECT_EQ(well_formed(c.document), c.whole) << c.document;
    }
}

TEST(document_checks, WellFormedTakesMillionsOfLevels) {
    const int depth = 2000000;
    std::string nested;
    for (int i = 0; i < depth; ++i)
        nested += "<a>";
    for (int i = 0; i < depth; ++i)
        nested += "</a>";
    EXPECT_TRUE(well_formed(nested));
    nested.pop_back();
    EXPECT_FALSE(well_formed(nested));
}

TEST(document_checks, ParseMemoryFollowsTheTagsSoALargeFeedFitsAndATagBombDoesNot) {
    constexpr std::size_t size = 16u << 20; // the most a download may bring
    const auto filled = [](const std::string& unit) {
        std::string text = "<rss><channel><title>T</title>";
        while (text.size() < size)
            text += unit;
        return text;
    };
    std::string nested;
    while (nested.size() < size / 2)
        nested += "<a>";
    nested += std::string(nested.size(), '>'); // as long again, without tags
    const std::string text_feed =
        filled("<item><title>Title</title><link>http://example.org/item?id=1</link>"
               "<description>" +
               std::string(2000, 'x') + "</description></item>");
    const std::string small_items = filled("<item><title>t</title><link>l</link></item>");
    const std::string empty_tags = filled("<a/>");
    const std::string attributes = filled("<a b=\"\" c=\"\" d=\"\"/>");
    const std::size_t limit = orvik::thread_pool::parse_memory_limit;
    EXPECT_LT(parse_memory_estimate(text_feed), limit / 2);
    EXPECT_GT(parse_memory_estimate(small_items), 2 * parse_memory_estimate(text_feed));
    EXPECT_GT(parse_memory_estimate(nested), limit);
    EXPECT_GT(parse_memory_estimate(empty_tags), limit);
    EXPECT_GT(parse_memory_estimate(attributes),
              parse_memory_estimate(filled("<abcdefghijklmn/>")));
}

} // namespace
