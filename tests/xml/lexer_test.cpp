/*
 * Checks how the scanner cuts a text into tokens and what else it reports about it. The table rows
 * are each tokenized, and the result flag and the flattened tokens are compared with the expected
 * ones. The numbers in the expected strings are tag_kind values: 1 opens an element, 2 closes one,
 * 3 is text and 6 is a section that starts with "<![". Separate tests cover the declared encoding,
 * carriage returns, a second scan and the damage check.
 */
#include "xml/lexer.h"

#include <gtest/gtest.h>

using orvik::xml::lexer;
using orvik::xml::tag_kind;

namespace {

// Tokens as "kind:text" joined by '|'.
std::string tokens_of(const lexer& tokens) {
    std::string out;
    for (const auto token : tokens) {
        if (!out.empty())
            out += '|';
        out += std::to_string(static_cast<int>(token.kind)) + ":" + std::string(token.text);
    }
    return out;
}

struct scan_case {
    const char* input;
    bool scanned;
    const char* tokens;
};

class ScanTable : public ::testing::TestWithParam<scan_case> {};

TEST_P(ScanTable, SplitsTextIntoTokens) {
    const auto& c = GetParam();
    lexer tokens;
    EXPECT_EQ(tokens.tokenize(c.input), c.scanned);
    EXPECT_EQ(tokens_of(tokens), c.tokens);
}

// A self-closed tag yields an open and a close token, and the close carries only the first word:
// "<br />" closes as "br", while "<a/>" has no blank to split at and closes as "a/". A failed scan
// keeps the tokens cut before the broken part, so "<a>t<b" still gives a and t.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanTable,
    ::testing::Values(
        scan_case{"", true, ""}, scan_case{"no tags at all", true, ""},
        scan_case{"<a x=\"1\">t</a>", true, "1:a x=\"1\"|3:t|2:a"},
        scan_case{"junk before<a/>", true, "1:a/|2:a/"}, scan_case{"<br />", true, "1:br /|2:br"},
        scan_case{"<a x='1'/>", true, "1:a x='1'/|2:a"},
        scan_case{"<a>  \t\n spaced \n </a>", true, "1:a|3:spaced|2:a"},
        scan_case{"<a></a >", true, "1:a|2:a "}, scan_case{"<!-- x > y --><a/>", true, "1:a/|2:a/"},
        scan_case{"<a><!-- <b>x</b> --></a>", true, "1:a|2:a"},
        scan_case{"<!-- never closed > <a/>", false, ""},
        scan_case{"<!DOCTYPE rss><rss/>", true, "1:rss/|2:rss/"},
        scan_case{"<!DOCTYPE rss [<!ENTITY e \"&#62;\"> <!ENTITY f \"x\">]><rss/>", true,
                  "1:rss/|2:rss/"},
        scan_case{"<!DOCTYPE rss [<!ENTITY e \"x\">", false, ""},
        scan_case{"<?xml version=\"1.0\"?><a>", true, "1:a"},
        scan_case{"<a><![CDATA[x < y]]></a>", true, "1:a|6:![CDATA[x < y]]|2:a"},
        scan_case{"<a><![CDATA[x]]>yz</a>", true, "1:a|6:![CDATA[x]]|3:yz|2:a"},
        scan_case{"<a><![CDATA[never closed</a>", false, "1:a"},
        scan_case{"<a>t<b", false, "1:a|3:t"}, scan_case{"<a>\r</a>", true, "1:a|3:\r|2:a"},
        scan_case{"<>", true, "1:"}, scan_case{"</>", true, "2:|2:"},
        scan_case{"<![if x]>", true, "6:![if x]"}, scan_case{"<?pi/>", true, ""}));

// The stylesheet instruction declares no encoding and is passed over; the koi8-r one comes too
// late to count.
TEST(Lexer, EncodingIsTheFirstDeclaredOneAsWritten) {
    lexer tokens;
    tokens.tokenize("<?xml-stylesheet href=\"s.css\"?><?xml version=\"1.0\" "
                    "encoding=\"Windows-1251\"?><?x encoding='koi8-r'?><rss/>");
    EXPECT_EQ(tokens.encoding(), "Windows-1251");
    EXPECT_EQ(lexer("<rss/>").encoding(), "");
}

TEST(Lexer, ReadReplacesCarriageReturnsButTokenizeKeepsThem) {
    lexer read_tokens;
    read_tokens.read_text("<a>x\ry</a>");
    EXPECT_EQ(read_tokens[1].text, "x y");
    EXPECT_EQ(lexer("<a>x\ry</a>")[1].text, "x\ry");
}

// The edit is made in a copy of the buffer. The second scan replaces the old tokens, so index 1 is
// again the text between the tags.
TEST(Lexer, BufferCanBeConvertedAndScannedAgain) {
    lexer tokens("<a>old</a>");
    std::string converted = tokens.buffer();
    converted.replace(converted.find("old"), 3, "new");
    EXPECT_TRUE(tokens.tokenize(converted));
    EXPECT_EQ(tokens[1].text, "new");
}

TEST(Lexer, TheDamageCheckStartsANewTagAtALessThanInsideATag) {
    struct damage_case {
        const char* input;
        bool scanned;
        bool damage;
        const char* tokens;
    };
    // The last two rows keep the two flags apart: a tag cut off by the end of the input fails the
    // scan without counting as damage, and damage met before such an end is still reported.
    const damage_case cases[] = {
        {"<a x=\"1\"><b/></a>", true, false, "1:a x=\"1\"|1:b/|2:b/|2:a"},
        {"<a>\x8f<\x01 ju<nk<b/></a>", true, true, "1:a|3:\x8f|3:<\x01 ju|3:<nk|1:b/|2:b/|2:a"},
        {"<a><b x=\"1\"/\xff\n<c/></a>", true, true, "1:a|3:<b x=\"1\"/\xff|1:c/|2:c/|2:a"},
        {"<a><![CDATA[x < y]]></a>", true, false, "1:a|6:![CDATA[x < y]]|2:a"},
        {"<a><b x=\"cut", false, false, "1:a"},
        {"<a><b <c x=\"cut", false, true, "1:a|3:<b"},
    };
    for (const auto& c : cases) {
        lexer tokens;
        tokens.set_damage_check(true);
        EXPECT_EQ(tokens.tokenize(c.input), c.scanned) << c.input;
        EXPECT_EQ(tokens.saw_damage(), c.damage) << c.input;
        EXPECT_EQ(tokens_of(tokens), c.tokens) << c.input;
    }
    // Without the check the broken b tag runs on to the next greater-than sign and swallows c.
    lexer unchecked("<a><b x=\"1\"/\xff\n<c/></a>");
    EXPECT_FALSE(unchecked.saw_damage());
    EXPECT_EQ(tokens_of(unchecked), "1:a|1:b x=\"1\"/\xff\n<c/|2:b|2:a");
}

} // namespace
