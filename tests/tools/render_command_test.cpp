#include "test_support.h"

#include <gtest/gtest.h>

using test_support::data_file;
using test_support::read_bytes;
using test_support::run;

namespace {

// Builds the path from the source tree, so the tests use the templates kept there and need no
// installed copy.
std::string shipped_template(const char* name) {
    return std::string(ORVIK_SOURCE_DIR) + "/resources/templates/" + name;
}

TEST(ToolRender, WritesThePageAsTheWorkerWouldAndTheCounts) {
    struct render_case {
        std::vector<std::string> arguments;
        const char* expected_page;
        const char* err;
    };
    const std::string reference = "02.01.2023 12:00:00";
    for (const auto& c : {
             render_case{{data_file("page-rss20-utf8-entities-blank-targets.xml"),
                          "--reference-date", reference},
                         "page-rss20-utf8-entities-blank-targets.expected.html",
                         "items=3 new=1 encoding=utf-8\n"},
             render_case{{"--reference-date", reference, data_file("page-rss10-koi8r.xml")},
                         "page-rss10-koi8r.expected.html",
                         "items=2 new=1 encoding=koi8-r\n"},
             render_case{
                 {data_file("page-html-instead-of-feed.html"), "--base", "http://old.example.com/"},
                 "page-html-instead-of-feed.expected.html",
                 "items=1 new=1 encoding=\n"},
             render_case{{data_file("page-rss20-windows1251-cdata.xml"), "--template",
                          shipped_template("dark.xml"), "--styles",
                          std::string(ORVIK_SOURCE_DIR) + "/resources/css/style.css",
                          "--reference-date", reference},
                         "page-template-dark-styled.expected.html",
                         "items=2 new=1 encoding=windows-1251\n"},
         }) {
        std::vector<std::string> argv = {ORVIK_TOOL_PATH, "render"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto result = run(argv);
        EXPECT_EQ(result.exit_code, 0) << c.expected_page;
        EXPECT_EQ(result.out, read_bytes(data_file(c.expected_page))) << c.expected_page;
        EXPECT_EQ(result.err, c.err) << c.expected_page;
    }
}

TEST(ToolRender, WithoutReferenceDateNothingIsNew) {
    const auto result =
        run({ORVIK_TOOL_PATH, "render", data_file("page-atom10-utf8-alternate-link.xml")});
    EXPECT_EQ(result.exit_code, 0);
    // The items are still counted and the run succeeds; only the new count drops to 0 for this
    // feed.
    EXPECT_EQ(result.err, "items=2 new=0 encoding=utf-8\n");
}

TEST(ToolRender, BadArgumentsAndMissingFilesExitWithOne) {
    const std::string feed = data_file("page-rss10-koi8r.xml");
    // The cases are no arguments, a missing feed, an option without its value, a missing template,
    // an unknown option and a second feed path. The type is spelled out because nested braces
    // alone give the loop nothing to deduce.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {},
             {"/nonexistent/feed.xml"},
             {feed, "--template"},
             {feed, "--template", "/nonexistent/template.xml"},
             {feed, "--colour", "red"},
             {feed, feed},
         }) {
        std::vector<std::string> argv = {ORVIK_TOOL_PATH, "render"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto result = run(argv);
        EXPECT_EQ(result.exit_code, 1) << testing::PrintToString(arguments);
        // Four of the cases name a readable feed, and even then nothing may reach standard output.
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(result.err.empty());
    }
}

} // namespace
