/*
 * Runs search_news_numbered over small trees of feeds and checks both the count it returns and the
 * page it renders. A test first adds feeds with add_feed, then calls search(), which fills the
 * fixture's generator; page() reads the result back from that same generator. It therefore shows
 * the latest search, and page checks must come before the next query. Queries and expected
 * Cyrillic text go through ansi(), since the page is in windows-1251 whatever the feeds' encodings
 * are.
 */
#include "search_fixture.h"
#include "view/news_search.h"

#include "content/ansi.h"
#include "feeds/feed_tree_look.h"

#include <filesystem>
#include <vector>

using namespace orvik;
using search_test::rss_document;

namespace {

class NumberedSearch : public search_test::SearchTree {
protected:
    numbered_search_result search(const std::string& text, bool match_case = false,
                                  bool new_only = false) {
        return search_news_numbered(generator_, tree_, feeds_dir(), pages_dir(),
                                    {text, match_case, new_only, false});
    }
    // The slash at the end matters: the page path is expected to be this string with "search.html"
    // put straight after it.
    std::string pages_dir() const { return pages_.path().string() + "/"; }
    const std::string& page() const { return generator_.output(); }
    // Whether the page holds every text, in this order.
    bool in_order(const std::vector<std::string>& texts) const {
        size_t from = 0;
        // Each lookup starts where the previous text begins, not where it ends, so neighbouring
        // texts may overlap. An empty list passes.
        for (const std::string& text : texts) {
            from = page().find(text, from);
            if (from == std::string::npos)
                return false;
        }
        return true;
    }

    test_support::temp_dir pages_;
    rss2html generator_;
};

// The dates run 2, 9, 5 January in A and 1 January in B, so numbers 1 to 3 can only come from tree
// and document order, not from sorting by date. "z" matches through its description alone, and "y"
// takes no number.
TEST_F(NumberedSearch, NumbersInTreeAndDocumentOrderAndWritesTheSearchPage) {
    platform::tree_node& folder = add_folder(nullptr, "folder");
    add_feed(&folder, "A",
             rss_document("A", {{"x Hit", "", "Mon, 02 Jan 2023 10:00:00 GMT"},
                                {"y", "", "Mon, 09 Jan 2023 10:00:00 GMT"},
                                {"z", "a hit inside", "Thu, 05 Jan 2023 10:00:00 GMT"}}));
    add_feed(nullptr, "B", rss_document("B", {{"HIT b", "", "Sun, 01 Jan 2023 10:00:00 GMT"}}));
    // Holds a matching item as well, so a count of 4 would mean that paused feeds are searched.
    add_feed(nullptr, "Paused", rss_document("P", {{"hit", ""}}), tree_image::paused);
    const numbered_search_result result = search("hit");
    EXPECT_EQ(result.found, 3);
    EXPECT_TRUE(in_order({"[1] x Hit", "[2] z", "[3] HIT b"})) << page();
    EXPECT_EQ(page().find("[4]"), std::string::npos);
    EXPECT_EQ(page().find("<span"), std::string::npos) << "matches are not marked here";
    EXPECT_NE(page().find("windows-1251"), std::string::npos);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.page_path, pages_dir() + "search.html");
    // The file is compared with page_bytes(), not output(), because a page is written in text
    // mode, with line ends that differ from those in memory.
    EXPECT_EQ(test_support::read_bytes(result.page_path), generator_.page_bytes());
    EXPECT_TRUE(in_order({ansi("Поиск: hit")}));
}

// The filter looks at the feed's image in the tree, not at item dates: an item from 2022 is found
// because its feed is marked new_items, while nothing_new and the default image are left out.
TEST_F(NumberedSearch, NewOnlyTakesFeedsWithNewItemsButAllTheirItems) {
    add_feed(nullptr, "New", rss_document("N", {{"old hit", "", "Sat, 31 Dec 2022 10:00:00 GMT"}}),
             tree_image::new_items);
    add_feed(nullptr, "Same", rss_document("S", {{"same hit", ""}}), tree_image::nothing_new);
    add_feed(nullptr, "Idle", rss_document("I", {{"idle hit", ""}}));
    EXPECT_EQ(search("hit", false, true).found, 1);
    EXPECT_TRUE(in_order({"[1] old hit"}));
    EXPECT_EQ(search("hit").found, 3);
}

// The same word is stored as KOI8-R in a title and as UTF-8 in a description, and the query is
// windows-1251, so it can match only after the feeds' text is converted.
TEST_F(NumberedSearch, CaseAndEncodings) {
    const std::string word = ansi("Погода");
    add_feed(
        nullptr, "K",
        rss_document("K", {{test_support::iconv_convert(word, "CP1251", "KOI8-R"), ""}}, "koi8-r"));
    add_feed(
        nullptr, "U",
        rss_document("U", {{"u", test_support::iconv_convert(word, "CP1251", "UTF-8")}}, "utf-8"));
    EXPECT_EQ(search(ansi("погода")).found, 2);
    // The last text is looked for from "[2] u" onwards, so it is the description of the second
    // item and not the title of the first.
    EXPECT_TRUE(in_order({"[1] " + word, "[2] u", word})) << page();
    EXPECT_EQ(search(ansi("погода"), true).found, 0);
    EXPECT_EQ(search(word, true).found, 2);
}

TEST_F(NumberedSearch, EmptyQueryListsEveryItemAndBrokenDocumentsGiveNothing) {
    add_feed(nullptr, "A", rss_document("A", {{"one", ""}, {"two", ""}}));
    add_feed(nullptr, "Missing", "");
    add_feed(nullptr, "Html", "<html><body>hit</body></html>");
    add_feed(nullptr, "Garbage", "\x01\x02\xff<<<&&&");
    // Comes after the feeds that yield no items, so that "three" being number 3 shows they use up
    // no numbers.
    add_feed(nullptr, "B", rss_document("B", {{"three", ""}}));
    EXPECT_EQ(search("").found, 3);
    EXPECT_TRUE(in_order({"[1] one", "[2] two", "[3] three"}));
}

TEST_F(NumberedSearch, MarkupInTheQueryIsShownAsText) {
    add_feed(nullptr, "A", rss_document("A", {{"<![CDATA[a <b>bold</b>]]>", ""}}));
    EXPECT_EQ(search("<b>").found, 1);
    // Matches no item; only the query text repeated on the page is of interest here.
    search("<script>\"&'");
    EXPECT_EQ(page().find("<script>"), std::string::npos) << page();
    EXPECT_NE(page().find("&lt;script&gt;"), std::string::npos) << page();
}

// If max_items were 100, each feed would hold 53 items, 106 would be found and 100 shown, with
// [100] the last number on the page. The expected total relies on max_items being even, as the
// halving drops a remainder.
TEST_F(NumberedSearch, CountsEveryMatchButThePageHoldsAsManyItemsAsAChannel) {
    const int beyond = 3;
    std::vector<search_test::item_text> items;
    for (size_t i = 0; i < channel_t::max_items / 2 + beyond; ++i)
        items.push_back({"hit", ""});
    add_feed(nullptr, "A", rss_document("A", items));
    add_feed(nullptr, "B", rss_document("B", items));
    const numbered_search_result result = search("hit");
    EXPECT_EQ(result.found, static_cast<int>(channel_t::max_items) + 2 * beyond);
    EXPECT_EQ(generator_.item_count(), static_cast<int>(channel_t::max_items));
    const std::string last = "[" + std::to_string(channel_t::max_items) + "] hit";
    EXPECT_TRUE(in_order({"[1] hit", last}));
    EXPECT_EQ(page().find("[" + std::to_string(channel_t::max_items + 1) + "]"), std::string::npos);
}

TEST_F(NumberedSearch, AnUnwritablePagesDirectoryIsReported) {
    add_feed(nullptr, "A", rss_document("A", {{"hit", ""}}));
    // Called directly because search() passes the existing pages directory. The "missing/"
    // directory is not created, so writing fails while the matches are still counted.
    const numbered_search_result result =
        search_news_numbered(generator_, tree_, feeds_dir(), pages_dir() + "missing/", {"hit"});
    EXPECT_EQ(result.found, 1);
    EXPECT_FALSE(result.written);
}

} // namespace
