#include "search_fixture.h"
#include "view/news_search.h"
#include "view/search_marks.h"

#include "content/ansi.h"
#include "feeds/feed_tree_look.h"
#include "view/rss2html.h"

#include <vector>

using namespace orvik;
using search_test::item_text;
using search_test::rss_document;

namespace {

const std::string mark_end = "</span>";

// Builds the expected text from the opening mark the search itself uses, so a new highlight style
// does not break these tests.
std::string marked(const std::string& text) {
    return search_mark_open + text + mark_end;
}

std::vector<std::string> titles_of(const channel_t& result) {
    std::vector<std::string> titles;
    for (const item_t& item : result.items)
        titles.push_back(item.title);
    return titles;
}

class NewsSearch : public search_test::SearchTree {
protected:
    // The braces fill the query's fields by position, so the order of these arguments has to stay
    // that of the fields: text, case, new only, selected only.
    channel_t search(const std::string& text, bool match_case = false, bool new_only = false,
                     bool selected_only = false) {
        return search_news(tree_, feeds_dir(), {text, match_case, new_only, selected_only});
    }
};

// Texts are in windows-1251. A row that expects a find needs a non-empty marked_title, since an
// empty one sends the test into the branch for items not found, where marked_description is never
// read.
struct match_case_row {
    const char* name;
    std::string query;
    bool match_case;
    std::string title;
    std::string description;
    // Empty when the item is not found.
    std::string marked_title;
    std::string marked_description;
};

class NewsSearchMatching : public NewsSearch,
                           public ::testing::WithParamInterface<match_case_row> {};

// One feed with one item is searched, so a find means exactly one result. Title and description
// are both compared in full, which also catches marks that should not be there.
TEST_P(NewsSearchMatching, MarksTheMatchAsWrittenAndOnlyOccurrencesSpelledLikeIt) {
    const match_case_row& row = GetParam();
    add_feed(nullptr, "F", rss_document("Feed", {{row.title, row.description}}));
    const channel_t result = search(row.query, row.match_case);
    if (row.marked_title.empty()) {
        EXPECT_TRUE(result.items.empty());
        return;
    }
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(result.items[0].title, row.marked_title);
    EXPECT_EQ(result.items[0].description, row.marked_description);
}

// Folding decides whether an item is found, but marks go only to occurrences spelled like the
// first: for "linux" in "Linux, LINUX and Linux" the first and last are marked and LINUX is left
// alone. The letter ё has its own row because windows-1251 keeps it apart from the run а to я. The
// 5000-letter query checks a pattern longer than the text it is sought in.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewsSearchMatching,
    ::testing::Values(
        match_case_row{"LatinFolded", "linux", false, "Linux news", "none",
                       marked("Linux") + " news", "none"},
        match_case_row{"CyrillicFolded", ansi("новости"), false, ansi("Новости дня"), "x",
                       marked(ansi("Новости")) + ansi(" дня"), "x"},
        match_case_row{"CyrillicYoFolded", ansi("ёлка"), false, ansi("Ёлка"), "",
                       marked(ansi("Ёлка")), ""},
        match_case_row{"OnlySameSpelling", "linux", false, "Linux, LINUX and Linux", "",
                       marked("Linux") + ", LINUX and " + marked("Linux"), ""},
        match_case_row{"DescriptionOnly", "kernel", false, "title", "The Kernel and the kernel",
                       "title", "The " + marked("Kernel") + " and the kernel"},
        match_case_row{"CaseMatchedMisses", "linux", true, "Linux news", "Linux", "", ""},
        match_case_row{"CaseMatchedFinds", "LINUX", true, "Linux and LINUX", "",
                       "Linux and " + marked("LINUX"), ""},
        match_case_row{"CyrillicCaseMatchedMisses", ansi("новости"), true, ansi("Новости"), "", "",
                       ""},
        match_case_row{"LongerThanAnyText", std::string(5000, 'a'), false, "aaa", "aaaa", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The author field is reused as a way back to the feed: the link carries the tree node's handle,
// and the channel's own title, not the tree's "F", stands in brackets.
TEST_F(NewsSearch, AuthorBecomesALinkToTheFeedWithTheChannelTitle) {
    const platform::tree_node& node =
        add_feed(nullptr, "F", rss_document("Channel", {{"word", "text"}}));
    const channel_t result = search("word");
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(result.items[0].author,
              "<a href=\"feed://" + std::to_string(node.handle()) + "\">someone (Channel)</a>");
    EXPECT_EQ(result.title, ansi("Поиск: word"));
    EXPECT_EQ(result.description, ansi("Результат поиска: word"));
    EXPECT_TRUE(result.encoding.empty());
}

// Feed A holds both the newest and the oldest match, so results grouped by feed would fail; the
// order has to come from sorting all matches together.
TEST_F(NewsSearch, NewestFirstAcrossFeeds) {
    add_feed(nullptr, "A",
             rss_document("A", {{"a-old hit", "", "Mon, 02 Jan 2023 10:00:00 GMT"},
                                {"a-new hit", "", "Thu, 05 Jan 2023 10:00:00 GMT"}}));
    add_feed(nullptr, "B",
             rss_document("B", {{"b-middle hit", "", "Tue, 03 Jan 2023 10:00:00 GMT"},
                                {"b-miss", "", "Wed, 04 Jan 2023 10:00:00 GMT"}}));
    EXPECT_EQ(titles_of(search("hit")),
              (std::vector<std::string>{"a-new " + marked("hit"), "b-middle " + marked("hit"),
                                        "a-old " + marked("hit")}));
}

// Two filters work together. The node's image picks the feeds, letting new_items and nothing_new
// through and leaving out feed and failed; then the dates pick the items, dropping the one of 31
// December. An unreadable date such as "someday" counts as new.
TEST_F(NewsSearch, NewOnlyTakesUpdatedFeedsAndTheirNewItems) {
    const std::vector<item_text> items = {{"old hit", "", "Sat, 31 Dec 2022 10:00:00 GMT"},
                                          {"new hit", "", "Mon, 02 Jan 2023 10:00:00 GMT"},
                                          {"undated hit", "", "someday"}};
    add_feed(nullptr, "New", rss_document("New", items), tree_image::new_items);
    add_feed(nullptr, "Same", rss_document("Same", {{"same hit", ""}}), tree_image::nothing_new);
    add_feed(nullptr, "Idle", rss_document("Idle", {{"idle hit", ""}}), tree_image::feed);
    add_feed(nullptr, "Failed", rss_document("Failed", {{"failed hit", ""}}), tree_image::failed);
    std::vector<std::string> found;
    // Each title is cut at its first space to leave the word before the mark, and the words are
    // sorted because order is not the point here.
    for (const std::string& title : titles_of(search("hit", false, true)))
        found.push_back(title.substr(0, title.find(' ')));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"new", "same", "undated"}));
    // Without the filter all images are searched: three items of the first feed and one from each
    // of the other three.
    EXPECT_EQ(search("hit", false, false).items.size(), 6u);
}

TEST_F(NewsSearch, AnEmptyResultSaysNothingWasFoundAndWhereItLooked) {
    // The four rows are a find, a plain miss, a miss among new items, and a new-only search when
    // no feed has been updated. The last one gets its own wording, even though "hit" would be
    // found without the filter.
    const struct {
        const char* query;
        bool new_only;
        bool a_feed_updated;
        const char* said; // after "Результат поиска: QUERY"
    } cases[] = {
        {"hit", false, false, ""},
        {"absent", false, false, "<br>Ничего не найдено."},
        {"absent", true, true, "<br>Ничего не найдено. Поиск шёл только в новом."},
        {"hit", true, false,
         "<br>Ничего не найдено. Поиск шёл только в новом, а новых новостей с начала работы "
         "программы нет."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query) + (c.new_only ? " new only" : ""));
        // The rows share one fixture, so the feed of the row before has to go; otherwise two feeds
        // would be searched.
        tree_.clear();
        add_feed(nullptr, "Feed", rss_document("Feed", {{"a hit", ""}}),
                 c.a_feed_updated ? tree_image::new_items : tree_image::feed);
        // The query is plain ASCII and can be joined to the converted parts as it is.
        EXPECT_EQ(search(c.query, false, c.new_only).description,
                  ansi("Результат поиска: ") + c.query + ansi(c.said));
    }
}

TEST_F(NewsSearch, SelectedFolderTakesTheFeedsInsideItAndPausedFeedsAreNeverRead) {
    platform::tree_node& folder = add_folder(nullptr, "folder");
    platform::tree_node& inner = add_folder(&folder, "inner");
    add_feed(&inner, "Deep", rss_document("Deep", {{"deep hit", ""}}));
    add_feed(&folder, "Paused", rss_document("Paused", {{"paused hit", ""}}), tree_image::paused);
    add_feed(nullptr, "Outside", rss_document("Outside", {{"outside hit", ""}}));
    platform::tree_node& single =
        add_feed(nullptr, "Single", rss_document("S", {{"single hit", ""}}));
    // Selecting a folder reaches through the inner folder to Deep, while Paused is left out
    // although it lies in the selection.
    tree_.select(&folder);
    EXPECT_EQ(titles_of(search("hit", false, false, true)),
              (std::vector<std::string>{"deep " + marked("hit")}));
    // A folder and a single feed can be selected together: Deep from the first and Single from the
    // second make two.
    tree_.add_to_selection(single);
    EXPECT_EQ(search("hit", false, false, true).items.size(), 2u);
    EXPECT_EQ(search("hit").items.size(), 3u) << "paused feeds are never searched";
}

TEST_F(NewsSearch, Koi8rAndUtf8DocumentsAreSearchedInTheProgramsText) {
    const std::string word = ansi("Погода");
    // The literals are first brought to windows-1251 by ansi and from there to the document's
    // encoding, so each file holds the bytes its declaration names. The lower-case query then has
    // to match the capital letter in both, which works only if the text is converted before it is
    // compared.
    add_feed(nullptr, "K",
             rss_document(test_support::iconv_convert(ansi("Канал"), "CP1251", "KOI8-R"),
                          {{test_support::iconv_convert(word + " koi", "CP1251", "KOI8-R"), ""}},
                          "koi8-r"));
    add_feed(nullptr, "U",
             rss_document(test_support::iconv_convert(ansi("Лента"), "CP1251", "UTF-8"),
                          {{"", test_support::iconv_convert(word + " utf", "CP1251", "UTF-8"),
                            "Tue, 03 Jan 2023 10:00:00 GMT"}},
                          "utf-8"));
    const channel_t result = search(ansi("погода"));
    ASSERT_EQ(result.items.size(), 2u);
    // The UTF-8 item comes first by its date. Its title is empty, so the match is in the
    // description.
    EXPECT_EQ(result.items[0].description, marked(word) + " utf");
    EXPECT_NE(result.items[0].author.find(ansi("(Лента)")), std::string::npos);
    EXPECT_EQ(result.items[1].title, marked(word) + " koi");
    EXPECT_NE(result.items[1].author.find(ansi("(Канал)")), std::string::npos);
}

TEST_F(NewsSearch, BrokenDocumentsGiveNothingAndStopNothing) {
    add_feed(nullptr, "Missing", "");
    add_feed(nullptr, "Html", "<html><body><item><title>hit</title></item></body></html>");
    add_feed(nullptr, "Garbage", "\x01\x02hit\xff<<<&&&");
    // The cut at 160 bytes falls somewhere inside the document. Whether the first item survives is
    // left open, as the check at the end permits it without demanding it.
    add_feed(nullptr, "Truncated",
             rss_document("T", {{"cut hit", ""}, {"lost", ""}}).substr(0, 160));
    add_feed(nullptr, "Empty", " ");
    add_feed(nullptr, "Good", rss_document("G", {{"good hit", ""}}));
    // A directory stands where the document of the feed "Dir" is looked for, so the path exists
    // but cannot be read as a file.
    const std::string unreadable = feeds_dir() + document_file_name("http://feeds.example/Dir");
    std::filesystem::create_directory(unreadable);
    add_feed(nullptr, "Dir", "");
    const channel_t result = search("hit");
    std::vector<std::string> titles = titles_of(result);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "good " + marked("hit")), titles.end());
    // Any title but these two fails, so neither the item inside the HTML page nor the "hit" among
    // the garbage bytes may turn up.
    for (const std::string& title : titles)
        EXPECT_TRUE(title == "good " + marked("hit") || title == "cut " + marked("hit")) << title;
}

TEST_F(NewsSearch, EmptyQueryListsEveryItemWithoutMarks) {
    add_feed(nullptr, "A", rss_document("A", {{"one", "first"}, {"two", ""}}));
    add_feed(nullptr, "B", rss_document("B", {{"three", "third"}}));
    const channel_t result = search("");
    ASSERT_EQ(result.items.size(), 3u);
    // An empty match has no text to wrap, so titles must come back without a mark.
    for (const item_t& item : result.items)
        EXPECT_EQ(item.title.find("<span"), std::string::npos);
}

TEST_F(NewsSearch, MarkupInTheQueryIsShownAsText) {
    add_feed(nullptr, "A",
             rss_document("A", {{"<![CDATA[a <b>bold</b> word]]>", "x"}, {"plain", "y"}}));
    rss2html generator;
    // The query reaches the page through its heading even when nothing is found, so it has to be
    // escaped there. The raw characters must be absent and the escaped form present.
    const std::string& page =
        render_news_search(generator, tree_, feeds_dir(), {"<b>\"&'", false, false, false});
    EXPECT_EQ(page.find("<b>\"&'"), std::string::npos) << page;
    EXPECT_NE(page.find(ansi("Поиск: &lt;b&gt;")), std::string::npos) << page;
    EXPECT_TRUE(generator.no_items());
    // The CDATA title really contains this tag as text, so it is found. Reusing the generator also
    // shows that the earlier empty result is replaced.
    render_news_search(generator, tree_, feeds_dir(), {"<b>", false, false, false});
    EXPECT_EQ(generator.item_count(), 1);
}

TEST_F(NewsSearch, StopsBetweenFeedsKeepingWhatItFound) {
    add_feed(nullptr, "A", rss_document("A", {{"a hit", ""}}));
    add_feed(nullptr, "B", rss_document("B", {{"b hit", ""}}));
    int asked = 0;
    search_hooks hooks;
    // The first question is answered yes and the second no, so A is searched and B is not.
    // Stopping early still returns a normal result with the matches so far.
    hooks.keep_going = [&] { return ++asked < 2; };
    const channel_t result = search_news(tree_, feeds_dir(), {"hit"}, hooks);
    EXPECT_EQ(titles_of(result), (std::vector<std::string>{"a " + marked("hit")}));
}

TEST_F(NewsSearch, AFeedRemovedWhileMessagesRunIsSkipped) {
    add_feed(nullptr, "A", rss_document("A", {{"a hit", ""}}));
    platform::tree_node& doomed = add_feed(nullptr, "B", rss_document("B", {{"b hit", ""}}));
    add_feed(nullptr, "C", rss_document("C", {{"c hit", ""}}));
    platform::tree_node* remove = &doomed;
    search_hooks hooks;
    // Removes B the first time messages run, while the search is under way. The exchange empties
    // the pointer, so later calls do not touch the node that is gone. A and C must still be found,
    // so the search may not rely on nodes it gathered before the hook ran.
    hooks.process_messages = [&] {
        if (remove)
            tree_.remove(*std::exchange(remove, nullptr));
    };
    EXPECT_EQ(search_news(tree_, feeds_dir(), {"hit"}, hooks).items.size(), 2u);
}

TEST_F(NewsSearch, StatusPanelsFollowTheSearch) {
    // The title holds an escaped ampersand, which the status text has to show as a plain one.
    add_feed(nullptr, "A &amp; B", rss_document("A", {{"hit", ""}, {"hit", ""}}));
    std::vector<std::pair<int, std::string>> shown;
    search_hooks hooks;
    hooks.show_status = [&](int panel, const std::string& text) {
        shown.emplace_back(panel, text);
    };
    rss2html generator;
    render_news_search(generator, tree_, feeds_dir(), {"hit"}, hooks);
    // The number of calls is checked first, since the lines below index into the list.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0], std::make_pair(1, ansi("Поиск...")));
    EXPECT_EQ(shown[1], std::make_pair(0, ansi("Поиск: A & B")));
    // The count is reported after each found item, not once per feed: the two items give 1 and
    // then 2.
    EXPECT_EQ(shown[2], std::make_pair(1, ansi("Найдено: 1")));
    EXPECT_EQ(shown[3], std::make_pair(1, ansi("Найдено: 2")));
    EXPECT_EQ(shown[4].first, 2);
    // The elapsed time differs from run to run, so only the beginning of the text is compared.
    EXPECT_EQ(shown[4].second.rfind(ansi("Время: "), 0), 0u);
    EXPECT_EQ(shown[5], std::make_pair(0, ansi("Готово")));
    EXPECT_EQ(shown[6], std::make_pair(1, ansi("Готово")));
}

// The fraction has up to three digits with trailing zeros dropped, and the comma goes with them:
// 120 ms gives 0,12, 61050 gives 61,05 and 1000 gives just 1.
TEST(ElapsedText, SecondsWithADecimalComma) {
    const std::pair<long long, const char*> cases[] = {
        {0, "Время: 0 сек."},    {5, "Время: 0,005 сек."},    {120, "Время: 0,12 сек."},
        {1000, "Время: 1 сек."}, {1234, "Время: 1,234 сек."}, {61050, "Время: 61,05 сек."}};
    for (const auto& [milliseconds, expected] : cases)
        EXPECT_EQ(elapsed_text(milliseconds), ansi(expected)) << milliseconds;
}

} // namespace

namespace {

// The query and the expected title are in windows-1251 while the document is UTF-8, so a row
// describes what the search finds after conversion.
struct utf8_row {
    const char* name;
    std::string query; // windows-1251
    bool match_case;
    std::string title_utf8;
    std::string marked_title; // windows-1251; empty when not found
};

class NewsSearchUtf8 : public NewsSearch, public ::testing::WithParamInterface<utf8_row> {};

TEST_P(NewsSearchUtf8, FindsWhatTheConvertedTextHolds) {
    const utf8_row& row = GetParam();
    add_feed(nullptr, "U", rss_document("U", {{row.title_utf8, "-"}}, "utf-8"));
    const channel_t result = search(row.query, row.match_case);
    if (row.marked_title.empty()) {
        // The message is built only when the check fails, which is when there is an item to read;
        // on success items[0] is never touched.
        EXPECT_TRUE(result.items.empty()) << result.items[0].title;
        return;
    }
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(result.items[0].title, row.marked_title);
}

// Matching has to agree with the converted text, where ü is &#252; and a broken sequence is a
// question mark. In the row about eight-byte steps, seven digits put the two bytes of the first Ё
// at offsets 7 and 8 of the title, across a boundary, and the second Ё ends right before offset
// 24. The literal "a\xD0" is split from "b" because b would otherwise be read as another hex
// digit. Ї and ї do not fold into each other.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewsSearchUtf8,
    ::testing::Values(
        utf8_row{"EveryCapitalFolds", ansi("ёжик рябой ая"), false, "ЁЖИК РЯБОЙ АЯ",
                 marked(ansi("ЁЖИК РЯБОЙ АЯ"))},
        utf8_row{"CapitalsAcrossEightByteSteps", ansi("1234567ёлка 123456ёжик и ябеда"), false,
                 "1234567ЁЛКА 123456Ёжик И ЯБЕДА", marked(ansi("1234567ЁЛКА 123456Ёжик И ЯБЕДА"))},
        utf8_row{"CaseMatchedCyrillic", ansi("Ёжик"), true, "ёжик Ёжик",
                 ansi("ёжик ") + marked(ansi("Ёжик"))},
        utf8_row{"CaseMatchedMisses", ansi("ёжик"), true, "ЁЖИК", ""},
        // Found, but a mark inside the reference would show it as text.
        utf8_row{"DigitsInsideAReferenceStayUnmarked", "252", false, "über", "&#252;ber"},
        utf8_row{"TheReferenceItself", "&#252;b", false, "über", marked("&#252;b") + "er"},
        utf8_row{"BrokenSequence", "a?b", false,
                 "a\xD0"
                 "b",
                 marked("a?b")},
        utf8_row{"LatinAfterABrokenSequence", "linux", false,
                 "\xD0"
                 "Linux",
                 "?" + marked("Linux")},
        utf8_row{"CyrillicAfterBrokenSequences", ansi("ая"), false, "\xD0\xD0\x90\xD0\xAF",
                 "?" + marked(ansi("АЯ"))},
        utf8_row{"NoFoldingOutsideTheAlphabet", ansi("ї"), false, "Ї", ""},
        utf8_row{"LatinAmongCyrillic", "linux", false, "Ядро Linux",
                 ansi("Ядро ") + marked("Linux")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(NewsSearch, EscapedMarkupKeepsItsTagsAndAttributesUnmarked) {
    // As many feeds write it: the markup escaped, the generator makes it live in the
    // description; a title is text, its markup shown as written.
    add_feed(nullptr, "A",
             rss_document("A", {{"a &lt;b title=&quot;a&quot;&gt;a&lt;/b&gt;",
                                 "&lt;a href=&quot;http://a.example/a&quot;&gt;a&lt;/a&gt; "
                                 "&lt;!-- a --&gt;&amp;lt;a&amp;gt;"}}));
    rss2html generator;
    const std::string& page = render_news_search(generator, tree_, feeds_dir(), {"a"});
    EXPECT_EQ(page.find("<b title"), std::string::npos) << page;
    EXPECT_NE(page.find(marked("a") + " &lt;b title=&quot;" + marked("a") + "&quot;&gt;" +
                        marked("a") + "&lt;/b&gt;"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<a href=\"http://a.example/a\">" + marked("a") + "</a> <!-- a -->&lt;" +
                        marked("a") + "&gt;"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find(ansi("Отмечены не все")), std::string::npos);
}

TEST_F(NewsSearch, TheFeedsTitlesAndTheItemsTitlesStayTextInTheResultsPage) {
    add_feed(nullptr, "A",
             rss_document("&lt;b onclick=x&gt;Feed", {{"<![CDATA[<script>a</script>]]>", "a"}}));
    rss2html generator;
    const std::string& page = render_news_search(generator, tree_, feeds_dir(), {"a"});
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b onclick"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;b onclick=x&gt;Feed)</a>"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;script&gt;" + marked("a") + "&lt;/script&gt;"), std::string::npos)
        << page;
}

TEST_F(NewsSearch, AHugeItemOfOneLetterGetsBoundedMarksAndSaysSo) {
    std::string letters;
    for (int i = 0; i < 100000; ++i)
        letters += "a ";
    add_feed(nullptr, "Huge", rss_document("Huge", {{"title", letters}}));
    rss2html generator;
    const std::string& page = render_news_search(generator, tree_, feeds_dir(), {"a"});
    // The title has no "a", so the whole allowance of the item goes to its 100000 letters, and the
    // marks on the page come to exactly per_item.
    EXPECT_EQ(count_of(page, search_mark_open), mark_budget{}.per_item);
    // Each mark is far longer than the letter it wraps; marking them all would push the page well
    // past twice the text.
    EXPECT_LT(page.size(), 2 * letters.size());
    EXPECT_NE(page.find(ansi("Отмечены не все совпадения")), std::string::npos);
}

TEST_F(NewsSearch, ThePageBoundTakesTheNewestItemsFirst) {
    const mark_budget budget;
    // Enough items to use up the page's allowance and leave at least one without marks. If
    // page_left were 1000 and per_item 300, this would give 1000 / 300 + 2 = 5 items: three with
    // 300 marks, one with the remaining 100 and the last with none.
    const size_t items = budget.page_left / budget.per_item + 2;
    std::string letters;
    // Each description holds exactly as many matches as one item may have marked, so only the
    // page's allowance can cut the marks short.
    for (size_t i = 0; i < budget.per_item; ++i)
        letters += "a ";
    std::vector<item_text> texts;
    for (size_t i = 0; i < items; ++i)
        texts.push_back(
            {i == 0 ? "newest" : "t", letters,
             i == 0 ? "Tue, 03 Jan 2023 10:00:00 GMT" : "Mon, 02 Jan 2023 10:00:00 GMT"});
    add_feed(nullptr, "Many", rss_document("Many", texts));
    const channel_t result = search("a");
    ASSERT_EQ(result.items.size(), items);
    size_t marks = 0;
    // Counting descriptions is enough, as neither "newest" nor "t" contains the letter.
    for (const item_t& item : result.items)
        marks += count_of(item.description, search_mark_open);
    EXPECT_EQ(marks, budget.page_left);
    EXPECT_EQ(result.items[0].title, "newest");
    // The allowance is spent in the order of the result, newest first, so the first item is fully
    // marked and the last one is found but bare.
    EXPECT_EQ(count_of(result.items[0].description, search_mark_open), budget.per_item);
    EXPECT_EQ(count_of(result.items.back().description, search_mark_open), 0u);
    EXPECT_NE(result.description.find(ansi("Отмечены не все совпадения")), std::string::npos);
}

// Seven matches in two feeds, dated one day apart, t7 the newest; two of one date keep the
// order they were found in.
class NewsSearchPages : public NewsSearch {
protected:
    void SetUp() override {
        add_feed(nullptr, "A",
                 rss_document("A", {{"t1 hit", "", "Sun, 01 Jan 2023 10:00:00 GMT"},
                                    {"t3 hit", "", "Tue, 03 Jan 2023 10:00:00 GMT"},
                                    {"t5a hit", "", "Thu, 05 Jan 2023 10:00:00 GMT"},
                                    {"t7 hit", "", "Sat, 07 Jan 2023 10:00:00 GMT"},
                                    {"miss", "", "Sun, 08 Jan 2023 10:00:00 GMT"}}));
        add_feed(nullptr, "B",
                 rss_document("B", {{"t2 hit", "", "Mon, 02 Jan 2023 10:00:00 GMT"},
                                    {"t5b hit", "", "Thu, 05 Jan 2023 10:00:00 GMT"},
                                    {"t6 hit", "", "Fri, 06 Jan 2023 10:00:00 GMT"}}));
    }
};

TEST_F(NewsSearchPages, APageHoldsTheNewestMatchesAfterThoseSkippedAndSaysWhatFollows) {
    const struct {
        const char* name;
        size_t page_size, skip;
        std::vector<std::string> titles;
        std::string range_line; // "" when the page starts at the newest
        std::string more_line;  // "" when nothing follows
    } cases[] = {
        {"first page",
         3,
         0,
         {"t7", "t6", "t5a"},
         "",
         ansi("Ещё совпадений: 4. ") + "<a href=\"feed://next\">" +
             ansi("Показать следующие 3</a>")},
        {"middle page",
         3,
         3,
         {"t5b", "t3", "t2"},
         ansi("Совпадения с 4 по 6 из 7."),
         ansi("Ещё совпадений: 1. ") + "<a href=\"feed://next\">" +
             ansi("Показать следующие 1</a>")},
        {"last page", 3, 6, {"t1"}, ansi("Совпадения с 7 по 7 из 7."), ""},
        {"page as large as the matches",
         7,
         0,
         {"t7", "t6", "t5a", "t5b", "t3", "t2", "t1"},
         "",
         ""},
        {"no bound", 0, 0, {"t7", "t6", "t5a", "t5b", "t3", "t2", "t1"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        search_query query{"hit"};
        query.page_size = c.page_size;
        query.skip = c.skip;
        const channel_t result = search_news(tree_, feeds_dir(), query);
        std::vector<std::string> titles;
        for (const std::string& title : titles_of(result))
            titles.push_back(title.substr(0, title.find(' ')));
        EXPECT_EQ(titles, c.titles);
        const std::string& description = result.description;
        EXPECT_EQ(description.find(ansi("Ничего не найдено")), std::string::npos);
        if (c.range_line.empty())
            EXPECT_EQ(description.find(ansi("Совпадения с")), std::string::npos) << description;
        else
            EXPECT_NE(description.find("<br>" + c.range_line), std::string::npos) << description;
        if (c.more_line.empty())
            EXPECT_EQ(description.find("feed://next"), std::string::npos) << description;
        else
            EXPECT_NE(description.find("<br>" + c.more_line), std::string::npos) << description;
    }
}

TEST_F(NewsSearchPages, TheDefaultPageIsBoundedAndItsLinkReachesThePage) {
    std::vector<item_text> many;
    for (size_t i = 0; i < default_search_page_size + 20; ++i)
        many.push_back({"many hit", std::string(200, 'x')});
    add_feed(nullptr, "Many", rss_document("Many", many));
    rss2html generator;
    const std::string& page = render_news_search(generator, tree_, feeds_dir(), {"hit"});
    EXPECT_EQ(generator.item_count(), static_cast<int>(default_search_page_size));
    EXPECT_NE(page.find(ansi("Ещё совпадений: 27.")), std::string::npos);
    EXPECT_NE(page.find("<a href=\"feed://next\">"), std::string::npos);
}

} // namespace
