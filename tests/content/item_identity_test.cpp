/*
 * Parses small RSS, Atom and RDF documents with channel_t and checks the id each item gets. Ids
 * come from the fields that name an item, in a fixed order of preference, and from its texts when
 * no such field has content. The tests read the ids through one helper, in the order of the items.
 */
#include "content/channel.h"

#include <gtest/gtest.h>

using orvik::channel_t;

namespace {

// The channel lives only as long as this call, so the ids are copied out. A document that yields
// no items gives an empty vector, which the callers' size checks catch before they index it.
std::vector<std::string> identities(const std::string& document) {
    channel_t channel;
    channel.parse_text(document);
    std::vector<std::string> result;
    for (const auto& item : channel.items)
        result.push_back(item.id);
    return result;
}

} // namespace

TEST(item_identity, comes_from_the_first_field_that_names_the_item) {
    struct identity_case {
        const char* name;
        const char* document;
        const char* identity;
    };
    // Preference does not follow document order: in the first case the link stands before the guid
    // and still loses. In the fourth the guid holds just a space, which counts as empty after
    // trimming, so the link is used.
    const identity_case cases[] = {
        {"RSS guid before the link, trimmed",
         "<rss><channel><item><link>http://a/1</link><guid isPermaLink='false'>\n  tag:a,1 "
         "</guid></item></channel></rss>",
         "tag:a,1"},
        {"Atom id",
         "<feed xmlns='http://www.w3.org/2005/Atom'><entry><id>urn:uuid:1</id>"
         "<link href='http://a/1'/></entry></feed>",
         "urn:uuid:1"},
        {"RSS 1.0 rdf:about",
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<item rdf:about='http://a/about'><link>http://a/link</link></item></rdf:RDF>",
         "http://a/about"},
        {"the link without any of them",
         "<rss><channel><item><link> http://a/2 </link><guid> </guid></item></channel></rss>",
         "http://a/2"},
        {"as written: references and case stay",
         "<rss><channel><item><guid>A&amp;B</guid></item></channel></rss>", "A&amp;B"},
    };
    for (const identity_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = identities(c.document);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], c.identity);
    }
}

// The first and third items have equal texts and so share an id; their position plays no part. The
// id is a # and 16 characters. Title One with description x must differ from title Onex without
// one, though both join to Onex, so the border between the fields has to count.
TEST(item_identity, an_item_without_any_name_is_known_by_its_texts) {
    const auto found = identities("<rss><channel>"
                                  "<item><title>One</title><description>x</description></item>"
                                  "<item><title>One</title><description>y</description></item>"
                                  "<item><title>One</title><description>x</description></item>"
                                  "<item><title>Onex</title></item>"
                                  "</channel></rss>");
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].size(), 17u);
    EXPECT_EQ(found[0][0], '#');
    EXPECT_NE(found[0], found[1]);
    EXPECT_EQ(found[0], found[2]);
    EXPECT_NE(found[0], found[3]); // the texts are not simply run together
}
