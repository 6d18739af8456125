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
    for (const row& r : {row{"  a b \t", " \t\n", "a b"}, row{" \t\n", " \t\n", ""},
                         row{"\"x\" ", " \"", "x"}, row{"", " ", ""}, row{"ab", "", "ab"}}) {
        EXPECT_EQ(orvikxml::trimmed(r.input, r.characters), r.trimmed) << r.input;
        std::string in_place = r.input;
        orvikxml::trim(in_place, r.characters);
        EXPECT_EQ(in_place, r.trimmed);
    }
    EXPECT_EQ(orvikxml::first_word("item x=1"), "item");
    EXPECT_EQ(orvikxml::first_word("a\tb"), "a");
    EXPECT_EQ(orvikxml::first_word(" lead"), "");
    EXPECT_EQ(orvikxml::first_word("word"), "word");
}

TEST(TextFiles, ReadingUndoesTextModeAndStopsAtCtrlZ) {
    temp_dir dir;
    write_bytes(dir.file("f"), std::string("a\r\nb\rc\r\n\x1a"
                                           "after",
                                           12));
    std::string text = "untouched";
    ASSERT_TRUE(orvikxml::read_text_file(dir.file("f"), text));
    EXPECT_EQ(text, "a\nb\rc\n");
    EXPECT_FALSE(orvikxml::read_text_file(dir.file("missing"), text));
    EXPECT_EQ(text, "a\nb\rc\n");
}

TEST(TextFiles, SaveWritesCrLfAndLoadReadsItBack) {
    temp_dir dir;
    orvikxml::node document;
    document.parse("<a><b x=\"1\">t</b></a>");
    ASSERT_TRUE(document.save(dir.file("doc.xml")));
    EXPECT_EQ(read_bytes(dir.file("doc.xml")), "<a>\r\n    <b x=\"1\">t</b>\r\n</a>\r\n");
    orvikxml::node loaded;
    EXPECT_TRUE(loaded.load(dir.file("doc.xml")));
    EXPECT_EQ(loaded.to_string(), document.to_string());
}

TEST(TextFiles, LoadOfAMissingFileFailsAndKeepsNameAndText) {
    orvikxml::node document("kept");
    document.set_text("t");
    document.attr("gone");
    EXPECT_FALSE(document.load("/nonexistent/file.xml"));
    EXPECT_EQ(document.name(), "kept");
    EXPECT_EQ(document.text(), "t");
    EXPECT_FALSE(document.has_attributes());
}

TEST(TextFiles, AFailedSaveLeavesTheOldFileWhole) {
    temp_dir dir;
    const auto path = dir.file("doc.xml");
    write_bytes(path, "old");
    ::chmod(dir.path().c_str(), 0500); // no temporary file can be created beside it
    const bool saved = orvikxml::node("new").save(path);
    ::chmod(dir.path().c_str(), 0700);
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_FALSE(saved);
    }
    EXPECT_FALSE(orvikxml::node("x").save(dir.file("no/such/dir.xml")));
    if (!saved) {
        EXPECT_EQ(read_bytes(path), "old");
    }
}

TEST(TextFiles, SaveKeepsPermissionsAndFollowsSymbolicLinks) {
    temp_dir dir;
    const auto real = dir.file("real.xml"), link = dir.file("link.xml");
    write_bytes(real, "old");
    ::chmod(real.c_str(), 0600);
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(orvikxml::node("new").save(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_bytes(real), "<new />\r\n");
    struct stat info {};
    ::stat(real.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
