#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

using test_support::run;

namespace {

const std::string page_file = test_support::data_file("html-page-two-feed-links-unclosed.html");
const std::string expected_links = "Записи блога\thttps://blog.example/feed.rss\n"
                                   "Comments\thttps://blog.example/comments.atom\n";

TEST(ToolDiscover, PrintsEachDeclaredLinkInDocumentOrderFromAFileOrStandardInput) {
    const auto from_file = run({ORVIK_TOOL_PATH, "discover", page_file});
    EXPECT_EQ(from_file.exit_code, 0);
    EXPECT_EQ(from_file.out, expected_links);

    // A shell is needed for the redirection, and "-" stands for standard input. The single quotes
    // keep a path with spaces in one piece.
    const auto from_input =
        run({"/bin/sh", "-c", std::string(ORVIK_TOOL_PATH) + " discover - < '" + page_file + "'"});
    EXPECT_EQ(from_input.exit_code, 0);
    EXPECT_EQ(from_input.out, expected_links);
}

TEST(ToolDiscover, APageWithoutLinksOrAFileThatCannotBeReadPrintsNothingAndFails) {
    test_support::temp_dir dir;
    const std::string plain = dir.file("plain.txt");
    test_support::write_bytes(plain, "not a page at all");
    // The three paths fail for different reasons: a file without links, a missing file and a
    // directory. Each must leave standard output empty and put a message on the error output.
    for (const std::string& path : {plain, dir.file("absent.html"), dir.path().string()}) {
        SCOPED_TRACE(path);
        const auto result = run({ORVIK_TOOL_PATH, "discover", path});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(result.err.empty());
    }
}

TEST(ToolDiscover, APageWithoutLinksSaysSoInTheProgramsLanguage) {
    test_support::temp_dir dir;
    const std::string plain = dir.file("plain.txt");
    test_support::write_bytes(plain, "not a page at all");
    struct case_t {
        const char* language; // the desktop's, as LANGUAGE names it
        const char* said;
    };
    const case_t cases[] = {
        {"ru", "Ссылки на каналы RSS не найдены\n"},
        {"en", "No links to RSS feeds found\n"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.language);
        const auto result =
            run({"/usr/bin/env", "ORVIK_HOME=" + dir.path().string(),
                 std::string("LANGUAGE=") + c.language, ORVIK_TOOL_PATH, "discover", plain});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, c.said);
    }
}

TEST(ToolDiscover, AHostilePageGivesItsFeedAddressesOnceEach) {
    test_support::temp_dir dir;
    const std::string page = dir.file("hostile.html");
    std::string text = "<html><head>";
    // Appends to text through the captured reference, so the order of the calls is the order of
    // the links in the page.
    const auto link = [&](const std::string& href) {
        text += "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"T\" href=\"" + href +
                "\">\n";
    };
    // This title holds a tab and a newline, which would break the tab-separated, one-line format
    // if printed raw. The expected output has a space for each.
    text += "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"A\ttab\nand a "
            "line\" href=\"http://zero.example/rss\">\n";
    link("javascript:alert(document.cookie)");
    link("file:///etc/passwd");
    link("data:application/rss+xml;base64,PHJzcy8+");
    for (int i = 0; i < 100000; ++i)
        link("http://one.example/rss");
    link("https://two.example/atom");
    link("feed://three.example/rss");
    test_support::write_bytes(page, text + "</head></html>");
    const auto result = run({ORVIK_TOOL_PATH, "discover", page});
    EXPECT_EQ(result.exit_code, 0);
    // The 100000 equal addresses give one line, and the javascript, file and data links give none.
    // The http, https and feed links stay in page order.
    EXPECT_EQ(result.out, "A tab and a line\thttp://zero.example/rss\n"
                          "T\thttp://one.example/rss\nT\thttps://two.example/atom\n"
                          "T\tfeed://three.example/rss\n");
}

} // namespace
