#include "core/secret_store.h"
#include "feeds/feed_list_reader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orvik::list_reading;
using orvik::outline_record;

namespace {

struct feed_list_reader : ::testing::Test {
    test_support::temp_dir dir;
    orvik::secret_store secrets{dir.file("secret.key")};

    // Every record with its place: how many children it has, what it writes and what the
    // current run makes of it.
    std::string described(const std::vector<outline_record>& outlines) {
        std::string text;
        for (const outline_record& outline : outlines) {
            // A password is protected anew at each write.
            orvik::feed_t record = *outline.record;
            record.password.reset();
            orvik::xml::node element;
            record.write(element, secrets);
            text += std::to_string(outline.children) + (outline.folder ? " folder" : " feed") +
                    (outline.expanded ? " open " : " ") + element.to_string("", "") +
                    " status=" + outline.record->status +
                    " password=" + outline.record->password.value() + "\n";
        }
        return text;
    }
};

orvik::xml::lexer scanned(const std::string& text) {
    orvik::xml::lexer tokens;
    tokens.read_text(text);
    return tokens;
}

// A plain document of `levels` outlines each inside the one before.
std::string nested(size_t levels) {
    std::string text = "<opml><body>";
    for (size_t n = 0; n < levels; ++n)
        text += "<outline title=\"level " + std::to_string(n) + "\">";
    for (size_t n = 0; n < levels; ++n)
        text += "</outline>";
    return text + "</body></opml>";
}

} // namespace

// What the one pass reads must be what the element tree holds, record for record: the
// first of a repeated attribute, "text" for a missing title, other readers' attributes in
// order without prefixed ones, outlines only where the tree would take them.
TEST_F(feed_list_reader, reads_what_the_element_tree_holds) {
    const std::string protected_password = *secrets.protect("secret");
    const std::string documents[] = {
        "<opml version=\"2.0\"><head><title>Mine</title><groups><group name=\"g\" /></groups>"
        "</head><body><outline title=\"A\" title=\"B\" text=\"T\" xmlUrl=\"http://x/1\" "
        "xmlUrl=\"http://x/2\" htmlUrl=\"h1\" fz:quick=\"1\" htmlUrl=\"h2\" "
        "language='ru' type=\"rss\" /></body></opml>",
        "<opml><body><outline text=\"Only text\" xmlUrl=\"http://x/3\"/>"
        "<outline title=\"\" text=\"Empty title\"/></body></opml>",
        "<opml><head><outline title=\"In the head\" xmlUrl=\"http://x/head\"/></head>"
        "<body lang=\"ru\">Body text<outline title=\"Folder\" expanded=\"true\">Own text"
        "<outline title=\"F1\" xmlUrl=\"http://x/4\"/><other><outline title=\"Hidden\" "
        "xmlUrl=\"http://x/hidden\"/></other><outline title=\"Sub\"><outline title=\"F2\" "
        "xmlUrl=\"http://x/5\"><![CDATA[text]]></outline></outline></outline>"
        "<outline title=\"F3\" xmlUrl=\"http://x/6\"/></body></opml>",
        "<opml><body><outline title=\"Failed\" xmlUrl=\"http://x/7\" lastFailure=\"Gone &amp; "
        "away\" user=\"me\" password=\"" +
            protected_password +
            "\"/><outline title=\"Paused\" xmlUrl=\"http://x/8\" state=\"paused\" "
            "lastFailure=\"No\" password=\"clear\"/><outline = \"odd\" title=\"Odd\"/>"
            "</body></opml>",
        "<opml><body/></opml>",
        "<opml><head/></opml>",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        const orvik::xml::lexer tokens = scanned(text);
        orvik::xml::node document;
        std::vector<outline_record> outlines;
        ASSERT_EQ(read_feed_list(tokens, document, outlines, secrets, 100), list_reading::read);

        orvik::xml::node tree;
        ASSERT_TRUE(tree.build(tokens));
        std::vector<outline_record> expected;
        const auto body = tree.find("body");
        if (body != tree.end()) {
            take_outlines(*body, expected, secrets);
            *body = orvik::xml::node("body");
        }
        EXPECT_EQ(described(outlines), described(expected));
        EXPECT_EQ(document.to_string(), tree.to_string()) << "all but the outlines as built";
    }
}

TEST_F(feed_list_reader, leaves_to_the_element_tree_what_is_not_plain_and_refuses_deep_lists) {
    struct reading_case {
        std::string text;
        list_reading expected;
    };
    const reading_case cases[] = {
        {"<opml><body><outline title=\"A\"/>stray</body></opml>", list_reading::not_plain},
        {"<opml><head>stray<title/>more</head><body/></opml>", list_reading::not_plain},
        {"<opml><body><outline title=\"A\"></body></opml>", list_reading::not_plain},
        {"<opml><body><outline title=\"A\"/></body><body/></opml>", list_reading::not_plain},
        {"<opml><body/></opml><opml/>", list_reading::not_plain},
        {"<opml><head><title></head></title><body/></opml>", list_reading::not_plain},
        {"<opml/><more/>", list_reading::not_plain},
        {"", list_reading::not_plain},
        {nested(100), list_reading::read},
        {nested(101), list_reading::too_deep},
    };
    for (const reading_case& one : cases) {
        SCOPED_TRACE(one.text.substr(0, 120));
        orvik::xml::node document("untouched");
        std::vector<outline_record> outlines(1);
        EXPECT_EQ(read_feed_list(scanned(one.text), document, outlines, secrets, 100),
                  one.expected);
        if (one.expected == list_reading::read) {
            EXPECT_EQ(outlines.size(), 101u);
            EXPECT_EQ(outlines[100].children, 0u);
            EXPECT_EQ(outlines[99].children, 1u);
        } else {
            EXPECT_EQ(document.name(), "untouched");
            EXPECT_EQ(outlines.size(), 1u);
        }
    }
}
