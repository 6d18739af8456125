/*
 * Sorts document text by how complete its markup is and estimates the memory that parsing it would
 * take. Both checks get strings built in the test, so no server, worker or file takes part; the
 * pool's header is needed for its parse_memory_limit. The estimates are compared with that limit
 * and with each other, never with exact byte counts, so the formula may change as long as the
 * order between the kinds of document holds.
 */
#include "net/document_checks.h"
#include "net/thread_pool.h"

#include <gtest/gtest.h>

#include <string>

using orvik::parse_memory_estimate;

namespace {

TEST(document_checks, MarkupIsWellFormedCutShortOrBroken) {
    using state = orvik::markup_state;
    struct markup_case {
        std::string document;
        state expected;
    };
    // Ends in the six characters `</rss>`: the cut cases below drop its last '>' (size - 1), the
    // whole end tag (size - 6) or the second half of the text.
    const std::string feed = "<rss version=\"2.0\"><channel><title>T</title>"
                             "<item><title>a &amp; b</title></item></channel></rss>";
    // Text that more bytes could still complete is cut short, even when it is empty or only a
    // prolog. An error that no further bytes can mend is broken, also while outer tags are open,
    // as in `<rss><title>a<br></title>`.
    for (const markup_case& c : {
             markup_case{feed, state::well_formed},
             markup_case{"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n" + feed +
                             "\n<!-- e -->\n",
                         state::well_formed},
             markup_case{"<!DOCTYPE rss [<!ENTITY e \"<x>\">]><rss><a/><b x='>'/></rss>",
                         state::well_formed},
             markup_case{"<rss><![CDATA[<b>not a tag</b>]]><a b=\"</a>\"></a ></rss>",
                         state::well_formed},
             markup_case{feed.substr(0, feed.size() - 1), state::cut_short},
             markup_case{feed.substr(0, feed.size() - 6), state::cut_short},
             markup_case{feed.substr(0, feed.size() / 2), state::cut_short},
             markup_case{"<rss><channel><title>T</title>", state::cut_short},
             markup_case{"<rss><channel><title>T", state::cut_short},
             markup_case{"<rss><channel><", state::cut_short},
             markup_case{"<rss><!-", state::cut_short},
             markup_case{"<rss><!-- open ", state::cut_short},
             markup_case{"<rss><![CDA", state::cut_short},
             markup_case{"<rss><![CDATA[ open", state::cut_short},
             markup_case{"<rss a=\"open", state::cut_short},
             markup_case{"<?xml version=\"1.0\"?>", state::cut_short},
             markup_case{"<rss><a><b></a></b></rss>", state::broken},
             markup_case{"<rss><title>a<br></title></rss>", state::broken}, // HTML's open tags
             markup_case{"<rss><title>a<br></title>", state::broken},
             markup_case{"<rss></rss><rss></rss>", state::broken},
             markup_case{"<rss></rss>text", state::broken},
             markup_case{"text<rss></rss>", state::broken},
             markup_case{"<rss a=\"<\"<b></rss>", state::broken},
             markup_case{"<rss>a < b</rss>", state::broken},
             markup_case{"", state::cut_short},
         }) {
        EXPECT_EQ(orvik::check_markup(c.document), c.expected) << c.document;
    }
}

TEST(document_checks, MarkupOfMillionsOfLevels) {
    // A checker that called itself once per level would run out of stack at this depth.
    const int depth = 2000000;
    std::string nested;
    for (int i = 0; i < depth; ++i)
        nested += "<a>";
    for (int i = 0; i < depth; ++i)
        nested += "</a>";
    EXPECT_EQ(orvik::check_markup(nested), orvik::markup_state::well_formed);
    nested.pop_back();
    EXPECT_EQ(orvik::check_markup(nested), orvik::markup_state::cut_short);
}

TEST(document_checks, ParseMemoryFollowsTheTagsSoALargeFeedFitsAndATagBombDoesNot) {
    constexpr std::size_t size = 16u << 20; // the most a download may bring
    // Appends whole units until `size` is reached, so the texts overshoot by less than a unit and
    // their estimates compare documents of nearly equal length. The channel stays open, which the
    // estimate has to accept.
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
    // The units are about as long, 19 characters against 17, so this text has slightly fewer tags
    // and still has to cost more: attributes count for themselves.
    EXPECT_GT(parse_memory_estimate(attributes),
              parse_memory_estimate(filled("<abcdefghijklmn/>")));
}

} // namespace
