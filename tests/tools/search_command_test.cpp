/*
 * Runs the built tool's search command and checks its exit code, its output and the page file it
 * may leave behind. SetUp points ORVIK_HOME at a temporary directory and fills it with a feed list
 * and stored documents, so all of that exists before a test calls run. The tests cover a plain
 * search, a numbered one, a query that finds nothing, and the bad arguments or lists that end with
 * exit code 1.
 */
#include "content/ansi.h"
#include "content/file_names.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using test_support::run;

namespace {

// Spelled out in full because the output is compared byte for byte; a change to the highlight
// style has to be repeated here.
const std::string mark_open = "<span style=\"border: thin dashed rgb(255, 204, 0); "
                              "background-color: rgb(255, 255, 153); color: rgb(0, 0, 0);\">";

class ToolSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVIK_HOME", home_.path().c_str(), 1);
        std::filesystem::create_directories(home_.file("rss"));
        std::string list = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                           "<opml version=\"1.0\"><head><title>t</title></head><body>";
        // Three feeds are listed but only alpha and beta get a document below, so a search also
        // meets a listed feed with nothing stored for it.
        for (const char* name : {"alpha", "beta", "gone"})
            list += std::string("<outline title=\"") + name + "\" xmlUrl=\"" + url(name) + "\"/>";
        test_support::write_bytes(home_.file("feeds.opml"), list + "</body></opml>\r\n");
        store("alpha",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel><title>Alpha</title>"
              "<item><title>Linux news</title><description>about linux</description>"
              "<pubDate>Mon, 02 Jan 2023 10:00:00 GMT</pubDate></item></channel></rss>");
        store("beta", "<rss><channel><title>Beta</title><item><title>Other</title>"
                      "<pubDate>Tue, 03 Jan 2023 10:00:00 GMT</pubDate></item></channel></rss>");
    }
    // The variable belongs to the whole test process, so it is removed before another test could
    // inherit this directory.
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    static std::string url(const char* name) { return std::string("http://feeds.example/") + name; }
    // The file name is derived from the same url() that goes into xmlUrl; a document stored under
    // another address would not belong to the listed feed.
    void store(const char* name, const std::string& document) {
        test_support::write_bytes(home_.file("rss/" + orvik::document_file_name(url(name))),
                                  document);
    }

    test_support::temp_dir home_;
};

TEST_F(ToolSearch, PrintsTheMarkedResultPage) {
    const auto result = run({ORVIK_TOOL_PATH, "search", "LINUX"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find(mark_open + "Linux</span> news"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("about " + mark_open + "linux</span>"), std::string::npos);
    EXPECT_NE(result.out.find("<a href=\"feed://"), std::string::npos);
    EXPECT_NE(result.out.find(" (Alpha)</a>"), std::string::npos);
    EXPECT_EQ(result.out.find("Other"), std::string::npos);
    // Only the numbered search is expected to write this page; the plain one just prints.
    EXPECT_FALSE(std::filesystem::exists(home_.file("html/search.html")));

    // With case matched, LINUX fits neither "Linux news" nor "about linux", and finding nothing
    // still exits with 0.
    const auto cased = run({ORVIK_TOOL_PATH, "search", "LINUX", "--case"});
    EXPECT_EQ(cased.exit_code, 0);
    EXPECT_EQ(cased.out.find(mark_open), std::string::npos);
}

TEST_F(ToolSearch, NumberedSearchWritesTheSearchPageItPrints) {
    const auto result = run({ORVIK_TOOL_PATH, "search", "--numbered", "o"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The letter is found in "about linux" and, case folded, in "Other". Numbers follow the feed
    // list and not the dates: the item of 2 January is [1], the one of 3 January is [2].
    EXPECT_NE(result.out.find("[1] Linux news"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("[2] Other"), std::string::npos);
    EXPECT_EQ(test_support::read_bytes(home_.file("html/search.html")), result.out);
}

TEST_F(ToolSearch, NothingFoundStillSucceedsAndQueryMarkupStaysText) {
    const auto result = run({ORVIK_TOOL_PATH, "search", "<b>&\"'", "--new-only"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out.find("<b>&"), std::string::npos);
    EXPECT_NE(result.out.find(orvik::ansi("Поиск: &lt;b&gt;")), std::string::npos) << result.out;
}

TEST_F(ToolSearch, BadArgumentsOrAnUnreadableListFail) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"search"}, {"search", "a", "b"}, {"search", "a", "--regex"}}) {
        std::vector<std::string> argv{ORVIK_TOOL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto result = run(argv);
        EXPECT_EQ(result.exit_code, 1);
        // Standard output stays empty on failure.
        EXPECT_EQ(result.out, "");
    }
    std::filesystem::remove(home_.file("feeds.opml"));
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "search", "a"}).exit_code, 1);
    // The list ends inside an attribute value, so the file exists but cannot be read as a list.
    test_support::write_bytes(home_.file("feeds.opml"), "<opml><body><outline title=\"x");
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "search", "a"}).exit_code, 1);
}

} // namespace
