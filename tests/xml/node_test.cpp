/*
 * Tests the tree from parsing through editing and copying to writing it back. dump_tree shows the
 * structure, such as whether a text belongs to an element or to an anonymous child, while
 * to_string pins the exact layout. Two rules lie behind many of the expected values: copies of a
 * node share its child and attribute lists but keep a name and text of their own, and a built tree
 * may point into the scanned bytes, which must then live as long as a node needs them.
 */
#include "tree_dump.h"
#include "xml/node.h"
#include "xml/well_formed_copy.h"

#include <gtest/gtest.h>
#include <sstream>

using orvik::xml::node;

namespace {

struct build_case {
    const char* input;
    bool built;
    const char* tree;
    const char* written; // to_string with four blanks
};

class BuildTable : public ::testing::TestWithParam<build_case> {};

TEST_P(BuildTable, BuildsAndWritesTheTree) {
    const auto& c = GetParam();
    node document;
    EXPECT_EQ(document.parse(c.input), c.built);
    EXPECT_EQ(dump_tree(document), c.tree);
    EXPECT_EQ(document.to_string(), c.written);
}

// A false result still comes with a usable tree. In "<a>t<b/>u</a>" the t becomes the text of a,
// but u comes after a child, so it is kept as an anonymous child holding "u" and a newline, and is
// written without indentation. In the row with the unclosed a, that element stays empty and what
// followed it goes to r.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildTable,
    ::testing::Values(
        build_case{"<a><![CDATA[x < y]]></a>", true, "(a cdata {x < y})",
                   "<a><![CDATA[x < y]]></a>\n"},
        build_case{"<a>t</a>", true, "(a {t})", "<a>t</a>\n"},
        build_case{"<a x=\"1\"/>", true, "(a @x=[1])", "<a x=\"1\" />\n"},
        build_case{"<a title=\" it's \"/>", true, "(a @title=[it's])", "<a title=\"it's\" />\n"},
        build_case{"<a b=c>", true, "(a)", "<a />\n"},
        build_case{"<!-- x > y --><a/>", true, "(a)", "<a />\n"},
        build_case{"<a>t<b/>u</a>", false, "(a {t}(b)( {u\n}))",
                   "<a>\n    t\n    <b />\nu\n</a>\n"},
        build_case{"<a>t</a >", true, "(a {t})", "<a>t</a>\n"},
        build_case{"<a><![CDATA[x]]>yz</a>", false, "(a cdata {x}( {yz\n}))",
                   "<a>\n    <![CDATA[x]]>\nyz\n</a>\n"},
        build_case{"<r><a><b>1</b><c/></a></r>", true, "(r(a(b {1})(c)))",
                   "<r>\n    <a>\n        <b>1</b>\n        <c />\n    </a>\n</r>\n"},
        build_case{"<r><a>never closed<b/></r>", false, "(r {never closed}(a)(b))",
                   "<r>\n    never closed\n    <a />\n    <b />\n</r>\n"},
        build_case{"<r><br/><a x='1' y=\"2\">v</a></r>", true, "(r(br)(a @x=[1] @y=[2] {v}))",
                   "<r>\n    <br />\n    <a x=\"1\" y=\"2\">v</a>\n</r>\n"},
        build_case{"<dc:r><dc:date>d</dc:date></dc:r>", true, "(dc:r(dc:date {d}))",
                   "<dc:r>\n    <dc:date>d</dc:date>\n</dc:r>\n"},
        build_case{"<a><a><a/></a></a>", true, "(a(a(a)))",
                   "<a>\n    <a>\n        <a />\n    </a>\n</a>\n"},
        build_case{"text first<a/>", true, "(a)", "<a />\n"}, build_case{"", true, "()", ""}));

TEST(Node, LoadReportsTheScannerAndReplacesCarriageReturns) {
    node document;
    EXPECT_TRUE(document.read_text("<!-- x > y --><a/>"));
    EXPECT_TRUE(document.read_text("<a>x\r\ny</a>"));
    EXPECT_EQ(document.text(), "x \ny");
    // The unfinished b tag makes the call fail, yet the tree is built from the tokens scanned
    // before it.
    EXPECT_FALSE(document.read_text("<a>t</a><b"));
    EXPECT_EQ(dump_tree(document), "(a {t})");
}

TEST(Node, ParseKeepsCarriageReturns) {
    node document;
    document.parse("<a>x\ry</a>");
    EXPECT_EQ(document.text(), "x\ry");
}

TEST(Node, CopiesShareChildrenAndAttributes) {
    node original("root");
    node copy = original;
    // Both changes go through the copy, and both are read back through the original.
    copy.child("added").attr("k").set("v");
    copy.attr("shared").set(7);
    ASSERT_EQ(original.size(), 1u);
    EXPECT_EQ(original.begin()->find_attribute("k")->value, "v");
    EXPECT_EQ(original.attr("shared").as_int(), 7);
}

// Asking for b a second time returns the existing child, so b stays ahead of a and gains the
// attribute. Blanks around attribute names and blanks and quotes around values are trimmed.
TEST(Node, ChildAndAttrCreateOnceAndKeepOrder) {
    node root("settings");
    root.child("b");
    root.child("a").attr("x", " \"q\" ");
    root.child("b").attr("y", "1");
    root.attr(" spaced\t").set(true);
    EXPECT_EQ(root.to_string(),
              "<settings spaced=\"true\">\n    <b y=\"1\" />\n    <a x=\"q\" />\n</settings>\n");
    EXPECT_EQ(root.find("missing"), root.end());
    auto first_b = root.find("b");
    EXPECT_EQ(root.find_next("b", first_b), root.end());
}

// Callers hold on to the references that child and attr return, so growing either list must not
// move its elements. A hundred additions to both would expose storage that relocates.
TEST(Node, ReferencesStayValidWhileSiblingsAreAdded) {
    node root("r");
    node& first = root.child("first");
    orvik::xml::attribute& value = first.attr("v", "1");
    for (int i = 0; i < 100; ++i) {
        root.child("n" + std::to_string(i));
        first.attr("a" + std::to_string(i));
    }
    value.set("2");
    EXPECT_EQ(root.begin()->attr("v").value, "2");
}

// Parsing keeps a repeated attribute; set_attr then changes the first a and leaves the second as
// it was.
TEST(Node, SetAttrReplacesTheFirstOrAppends) {
    node element("e", "", "a=\"1\" a=\"2\"");
    element.set_attr({"a", "3"});
    element.set_attr({"b", "4"});
    EXPECT_EQ(dump_tree(element), "(e @a=[3] @a=[2] @b=[4])");
}

// A piece ends at its closing quote. In a=1 b="2" the first value has no quotes, so the piece runs
// on to the quote after 2 and gives one attribute a with all the rest as its value. A quote that
// is never closed yields no piece, and a quoted string without a name still counts as one.
TEST(Node, ParseAttributesCountsPieces) {
    struct row {
        const char* text;
        size_t count;
        const char* tree;
    };
    for (const row& r :
         {row{"a=\"1\" b='2'", 2, "(e @a=[1] @b=[2])"}, row{"a=\"x'y\"", 1, "(e @a=[x'y])"},
          row{"\"orphan\"", 1, "(e @=[])"}, row{"a=1 b=\"2\"", 1, "(e @a=[1 b=\"2])"},
          row{"a=\"1\" /", 1, "(e @a=[1])"}, row{"a=\"unclosed", 0, "(e)"}}) {
        node element("e");
        EXPECT_EQ(element.parse_attributes(r.text), r.count) << r.text;
        EXPECT_EQ(dump_tree(element), r.tree) << r.text;
    }
}

// Only the first prefix goes, so a:b:c becomes b:c; a name without a colon is unchanged.
TEST(Node, StripPrefixesCutsUpToTheFirstColon) {
    node document;
    document.parse("<rdf:RDF><dc:date>1</dc:date><a:b:c/><plain/></rdf:RDF>");
    document.strip_prefixes();
    EXPECT_EQ(dump_tree(document), "(RDF(date {1})(b:c)(plain))");
}

TEST(Node, ClearKeepsNameAndText) {
    node document;
    document.parse("<a x=\"1\">t<b/></a>");
    document.clear();
    EXPECT_EQ(dump_tree(document), "(a {t})");
}

// A built tree points into the scanned text; every way a node can leave the tree or
// outlive the scanner must keep its bytes readable (the sanitizer build checks this).
TEST(Node, TextsOutliveTheScannerAndTheTree) {
    node copied, moved, subtree, root;
    {
        node document;
        {
            const orvik::xml::lexer tokens(std::string("<rss><item><title>T1</title></item>"
                                                       "<item><title>T2</title>x</item></rss>"));
            document.build(tokens);
        }
        // This copy has to be taken before the move below, which empties the same title inside the
        // tree.
        copied = *document.begin()->begin();
        moved = std::move(*document.find("item")->find("title"));
        subtree = *std::next(document.begin());
        root = document;
        // Clearing gives document new lists instead of emptying the shared ones, so root still
        // sees both items afterwards.
        document.clear();
        EXPECT_EQ(dump_tree(document), "(rss)");
    }
    EXPECT_EQ(dump_tree(copied), "(title {T1})");
    EXPECT_EQ(dump_tree(moved), "(title {T1})");
    EXPECT_EQ(dump_tree(subtree), "(item {x}(title {T2}))");
    // The moved-from title is left empty; the copies share the lists and see that.
    EXPECT_EQ(dump_tree(root), "(rss(item())(item {x}(title {T2})))");
}

// Names and texts are passed as views, which may point into the very node being changed. The
// setters have to cope with a source that overlaps their target.
TEST(Node, ChangedNamesAndTextsAreOwnCopies) {
    node document;
    document.parse("<a><b>old</b><c:d/></a>");
    node& b = *document.find("b");
    const std::string longer(100, 'n');
    b.set_text(longer);
    b.set_name(b.text().substr(0, 3)); // from its own bytes
    b.set_text(b.text());              // onto itself
    document.strip_prefixes();
    EXPECT_EQ(b.name(), "nnn");
    EXPECT_EQ(b.text(), longer);
    EXPECT_EQ(dump_tree(document), "(a(nnn {" + longer + "})(d))");
}

TEST(Node, WriteFailsOnABadStream) {
    node element("a");
    std::ostringstream out;
    EXPECT_TRUE(element.write(out));
    EXPECT_EQ(out.str(), "<a />\n");
    // The bad bit stays set, so the second write meets a stream that has already failed.
    out.setstate(std::ios::badbit);
    EXPECT_FALSE(element.write(out));
}

// The second argument is put in front of every line, closing tags included, and the first is
// repeated once per level after it.
TEST(Node, ToStringHonoursUnitAndIndent) {
    node document;
    document.parse("<a><b>t</b></a>");
    EXPECT_EQ(document.to_string("\t", ">"), "><a>\n>\t<b>t</b>\n></a>\n");
}

TEST(Node, TheWriterDropsTheControlCharactersXmlForbids) {
    struct control_case {
        std::string stored;
        std::string written;
    };
    // The explicit length of 7 keeps the bytes after the embedded zero, which would otherwise end
    // the string. Tab, line feed and carriage return survive, as do 0x7f and the high bytes; of an
    // escape sequence only the escape byte itself is dropped.
    const control_case cases[] = {
        {"etag\x01", "etag"},
        {"\x1b[31mred\x1b[0m", "[31mred[0m"},
        {std::string("n\0u\x0b\x0cl\x1f", 7), "nul"},
        {"tab\tline\ncr\r\x7f\x98\xc0", "tab\tline\ncr\r\x7f\x98\xc0"},
    };
    for (const auto& c : cases)
        for (const bool cdata : {false, true}) {
            node element("a");
            element.set_text(c.stored);
            if (cdata)
                element.set_cdata();
            element.set_attr({"x", c.stored});
            const std::string text = cdata ? "<![CDATA[" + c.written + "]]>" : c.written;
            EXPECT_EQ(element.to_string(), "<a x=\"" + c.written + "\">" + text + "</a>\n")
                << c.stored;
        }
    // The literal is split because a hex escape takes in every hex digit after it, and the a of
    // "ame" would become part of the number.
    node named("n\x02"
               "ame");
    EXPECT_EQ(named.to_string(), "<name />\n");
}

TEST(Node, AWellFormedCopyKeepsWhatTheWriterCanWriteBack) {
    struct copy_case {
        const char* damaged;
        const char* written;
    };
    // What cannot be written back is left out at the smallest level that works: an element with a
    // bad name goes entirely, a bad or repeated attribute goes alone, and a text with a broken
    // reference goes while its element t stays.
    const copy_case cases[] = {
        {"<s><a x=\"1\"/>\x8f\x01 junk<b y=\"2\"></b></s>",
         "<s>\n    <a x=\"1\" />\n    <b y=\"2\" />\n</s>\n"},
        {"<s><1bad/><\xc0/><ok a=\"1\" a=\"2\" 9=\"x\"/></s>", "<s>\n    <ok a=\"1\" />\n</s>\n"},
        {"<s><t>a &amp b</t><u><![CDATA[x < y]]></u><v>plain</v></s>",
         "<s>\n    <t />\n    <u><![CDATA[x < y]]></u>\n    <v>plain</v>\n</s>\n"},
    };
    for (const auto& c : cases) {
        node damaged;
        // The result is not checked, since damaged input such as the first row, with text after a
        // child, makes parse return false.
        damaged.parse(c.damaged);
        EXPECT_EQ(orvik::xml::well_formed_copy(damaged).to_string(), c.written) << c.damaged;
    }
}

} // namespace
