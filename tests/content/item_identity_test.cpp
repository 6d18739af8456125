#include "content/channel.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <set>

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

TEST(item_identity, an_item_without_any_name_is_known_by_its_texts) {
    const auto found = identities("<rss><channel>"
                                  "<item><title>One</title><description>x</description></item>"
                                  "<item><title>One</title><description>y</description></item>"
                                  "<item><title>Onex</title></item>"
                                  "</channel></rss>");
    ASSERT_EQ(found.size(), 3u);
    // Stored read marks are kept under this identity.
    EXPECT_EQ(found[0], "#a44a33f80451547f");
    EXPECT_NE(found[0], found[1]);
    EXPECT_NE(found[0], found[2]); // the texts are not simply run together
}

// Items that nothing but their place tells apart each have an identity, the same at every
// parse of the same document, also for a search that takes only some of them.
TEST(item_identity, nameless_items_with_the_same_texts_are_told_apart_by_their_place) {
    struct same_texts_case {
        const char* name;
        const char* item;
        const char* first_identity; // as it was before any was told apart
    };
    const same_texts_case cases[] = {
        {"nothing at all", "<item/>", "#af63bd4c8601b7df"},
        {"the same title", "<item><title>Same</title></item>", "#704fe673fa749d41"},
        {"the same title and description",
         "<item><title>One</title><description>x</description></item>", "#a44a33f80451547f"},
    };
    for (const same_texts_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string document = "<rss><channel>";
        for (int i = 0; i < 4; ++i)
            document += c.item;
        document += "<item><guid>g</guid></item><item><link>http://a/1</link></item>";
        document += "</channel></rss>";
        const auto found = identities(document);
        ASSERT_EQ(found.size(), 6u);
        EXPECT_EQ(found[0], c.first_identity);
        const std::set<std::string> distinct(found.begin(), found.end());
        EXPECT_EQ(distinct.size(), found.size());
        EXPECT_EQ(identities(document), found);
        EXPECT_EQ(found[4], "g");
        EXPECT_EQ(found[5], "http://a/1");

        // A search that leaves the first two out knows the others by the same identities.
        test_support::temp_dir dir;
        const std::string path = dir.file("feed.xml");
        test_support::write_bytes(path, document);
        channel_t searched;
        int seen = 0;
        ASSERT_TRUE(
            searched.parse_file(path, [&](const orvik::item_preview&) { return seen++ >= 2; }));
        ASSERT_EQ(searched.items.size(), 4u);
        EXPECT_EQ(searched.items[0].id, found[2]);
        EXPECT_EQ(searched.items[1].id, found[3]);
    }
}
