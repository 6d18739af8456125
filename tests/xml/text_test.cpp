/*
 * Tests the string helpers and the conversion of file bytes to text. The file tests write exact
 * bytes into a temporary directory and read them back, so line ends and end marks are under the
 * test's control. A failed read must leave the caller's data in a known state.
 */
#include "test_support.h"
#include "xml/node.h"
#include "xml/text.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using test_support::read_bytes;
using test_support::temp_dir;
using test_support::write_bytes;

namespace {

TEST(TextHelpers, TrimAndFirstWord) {
    struct row {
        const char* input;
        const char* characters;
        const char* trimmed;
    };
    // Each row runs through both the returning and the in-place form, which must agree. An empty
    // character set trims nothing.
    for (const row& r : {row{"  a b \t", " \t\n", "a b"}, row{" \t\n", " \t\n", ""},
                         row{"\"x\" ", " \"", "x"}, row{"", " ", ""}, row{"ab", "", "ab"}}) {
        EXPECT_EQ(orvik::xml::trimmed(r.input, r.characters), r.trimmed) << r.input;
        std::string in_place = r.input;
        orvik::xml::trim(in_place, r.characters);
        EXPECT_EQ(in_place, r.trimmed);
    }
    EXPECT_EQ(orvik::xml::first_word("item x=1"), "item");
    EXPECT_EQ(orvik::xml::first_word("a\tb"), "a");
    // Leading blanks are not skipped, so the first word is empty here.
    EXPECT_EQ(orvik::xml::first_word(" lead"), "");
    EXPECT_EQ(orvik::xml::first_word("word"), "word");
}

TEST(TextFiles, ReadingUndoesTextModeAndStopsAtCtrlZ) {
    temp_dir dir;
    // The length of 12 covers the nine bytes up to and including the mark and three after it,
    // which must not be read.
    write_bytes(dir.file("f"), std::string("a\r\nb\rc\r\n\x1a"
                                           "after",
                                           12));
    std::string text = "untouched";
    ASSERT_TRUE(orvik::xml::read_text_file(dir.file("f"), text));
    EXPECT_EQ(text, "a\nb\rc\n");
    EXPECT_FALSE(orvik::xml::read_text_file(dir.file("missing"), text));
    EXPECT_EQ(text, "a\nb\rc\n");
}

TEST(TextFiles, ReadingDropsOnlyTheCarriageReturnsBeforeLineFeeds) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"\r", "\r"},
        {"\r\n", "\n"},
        {"a\r\r\nb", "a\r\nb"},
        {"\r\n\r\n\r\r", "\n\n\r\r"},
        {"long line\r\nshort\r\nend\r", "long line\nshort\nend\r"},
    };
    temp_dir dir;
    for (const auto& [bytes, text] : cases) {
        write_bytes(dir.file("f"), bytes);
        std::string read;
        ASSERT_TRUE(orvik::xml::read_text_file(dir.file("f"), read));
        EXPECT_EQ(read, text) << bytes;
    }
}

// A failed load leaves the node as clear would: attributes gone, name and text kept.
TEST(TextFiles, LoadOfAMissingFileFailsAndKeepsNameAndText) {
    orvik::xml::node document("kept");
    document.set_text("t");
    document.attr("gone");
    EXPECT_FALSE(document.load("/nonexistent/file.xml"));
    EXPECT_EQ(document.name(), "kept");
    EXPECT_EQ(document.text(), "t");
    EXPECT_FALSE(document.has_attributes());
}

TEST(TextFiles, TextModeOfTheProgramsOwnFilesReadsPastStrayEndMarks) {
    struct mode_case {
        std::string bytes;
        bool whole;
        std::string text;
    };
    // A mark followed by nothing but marks, blanks and line ends is cut off with them. A mark or
    // zero byte with content after it becomes a blank instead, and the result is false, as the
    // text was not whole.
    const mode_case cases[] = {
        {"<a>\r\n</a>\r\n", true, "<a>\n</a>\n"},
        {"<a/>\x1a", true, "<a/>"},
        {"<a/>\r\n\x1a\x1a \r\n", true, "<a/>\n"},
        {"<a>\x1a</a>", false, "<a> </a>"},
        {std::string("<a>\0\0</a>\x1a", 10), false, "<a>  </a>"},
        {"\x1a<a/>", false, " <a/>"},
    };
    for (const auto& c : cases) {
        // The conversion works in place, so each row is copied first.
        std::string data = c.bytes;
        EXPECT_EQ(orvik::xml::from_text_mode(data), c.whole) << c.bytes;
        EXPECT_EQ(data, c.text) << c.bytes;
    }
}

} // namespace
