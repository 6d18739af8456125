#include "content/ansi.h"
#include "items/item_store.h"
#include "items/search_query.h"
#include "items/sqlite_handles.h"
#include "reading/read_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using orvik::ansi;
using orvik::item_t;
using orvik::items::feed_document;
using orvik::items::found_candidates;
using orvik::items::item_candidate;
using orvik::items::item_store;
using orvik::items::parse_query;
using orvik::items::query_problem;
using orvik::items::search_options;

TEST(SearchQuery, TypedTextBecomesAnIndexExpressionOfQuotedWords) {
    struct case_t {
        std::string typed; // UTF-8
        std::string expression;
        query_problem problem = query_problem::none;
    };
    const std::vector<case_t> cases = {
        {"news", R"("news"*)"},
        {"  two   words ", R"("two"* AND "words"*)"},
        {R"("exact phrase" here)", R"("exact phrase" AND "here"*)"},
        {"keep -drop", R"(("keep"*) NOT "drop"*)"},
        {R"(keep -"two words" -x)", R"(("keep"*) NOT "two words" NOT "x"*)"},
        {"Новости", "\"Новости\"*"},
        {"a", R"("a"*)"},
        {R"(open "quote runs)", R"("open"* AND "quote runs")"},
        // What the index's language reads as operators is only text inside quotes.
        {"title:x OR NEAR(a b) AND*",
         R"x("title:x"* AND "OR"* AND "NEAR(a"* AND "b)"* AND "AND*"*)x"},
        {"\"\" - -- \" ** ()", "", query_problem::nothing_to_find},
        {"", "", query_problem::nothing_to_find},
        {"-only -minus", "", query_problem::only_excluded},
        {std::string(2000, 'x'), "", query_problem::too_long},
        {[] {
             std::string many;
             for (int i = 0; i < 40; ++i)
                 many += "w" + std::to_string(i) + " ";
             return many;
         }(),
         "", query_problem::too_long},
        // Bytes of no text: control bytes part words.
        {std::string("ab\x01\x02"
                     "cd\x7f"),
         R"("ab"* AND "cd)"
         "\x7f"
         R"("*)"},
    };
    for (const case_t& c : cases) {
        const auto query = parse_query(ansi(c.typed));
        EXPECT_EQ(query.expression, c.expression) << c.typed;
        EXPECT_EQ(query.problem, c.problem) << c.typed;
        if (c.problem != query_problem::none) {
            EXPECT_FALSE(orvik::items::query_problem_text(c.problem).empty());
        }
    }
}

item_t text_item(const std::string& id, const std::string& title,
                 const std::string& description = {}, const std::string& author = {},
                 const std::string& category = {}) {
    item_t item;
    item.id = id;
    item.title = ansi(title);
    item.description = ansi(description);
    item.author = ansi(author);
    item.category = ansi(category);
    return item;
}

std::vector<std::string> ids(const item_store& store, const found_candidates& found) {
    std::vector<std::string> result;
    for (const item_candidate& candidate : found.items)
        if (const auto item = store.item(candidate.feed, candidate.key))
            result.push_back(item->fields.id);
    return result;
}

std::vector<std::string> sorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    return values;
}

TEST(ItemSearch, TheIndexFindsWordsPhrasesAndBeginningsWhateverTheCaseAndDiacritics) {
    item_store store("");
    feed_document news{"news", {}};
    news.items = {
        text_item("ru", "Последние НОВОСТИ дня", "<p>Сводка за <b>сегодня</b></p>"),
        text_item("cafe", "Café de Flore", "Un caf&#233; parisien"),
        text_item("ev", "Ёлка на площади", "Праздник"),
        text_item("html", "Tags",
                  "<a href=\"http://127.0.0.1/x\">link</a> &lt;em&gt;escaped&lt;/em&gt;"),
        text_item("who", "Interview", "", "Анна Петрова", "Культура"),
        text_item("two", "Two words apart", "words are here, then two"),
    };
    ASSERT_TRUE(store.store_documents({news}, 100));
    struct case_t {
        std::string query;
        std::vector<std::string> found;
    };
    const std::vector<case_t> cases = {
        {"новости", {"ru"}},
        {"НОВОСТИ", {"ru"}},
        {"нов", {"ru"}},
        {"сегодня сводка", {"ru"}},
        {"cafe", {"cafe"}},
        {"CAFÉ parisien", {"cafe"}},
        {"елка", {"ev"}},
        {"ЁЛКА", {"ev"}},
        {"петрова", {"who"}},
        {"культура", {"who"}},
        {"href", {}},
        {"em", {}},
        {"escaped", {"html"}},
        {"words two", {"two"}},
        {"\"two words\"", {"two"}},
        {"\"words two\"", {}},
        {"words -apart", {}},
        {"day -новости", {}},
        {"Праздник -площ", {}},
        {"Праздник -сквер", {"ev"}},
        {"дня OR tags", {}},
    };
    for (const case_t& c : cases) {
        const auto found = store.find_items(ansi(c.query));
        EXPECT_FALSE(found.index_unusable) << c.query;
        EXPECT_EQ(sorted(ids(store, found)), sorted(c.found)) << c.query;
        EXPECT_EQ(found.total, c.found.size()) << c.query;
    }
    // Bad input gets its answer without the index.
    for (const std::string& bad :
         {std::string(100 * 1024, 'q'), std::string("\"\"\"-"), std::string("\x01\x02\x03", 3)}) {
        const auto found = store.find_items(bad);
        EXPECT_NE(found.problem, query_problem::none);
        EXPECT_TRUE(found.items.empty());
        EXPECT_FALSE(found.index_unusable);
    }
}

TEST(ItemSearch, OptionsKeepOnlyNewItemsChosenFeedsTheCaseAndOnePage) {
    item_store store("");
    const auto document = [](const std::string& feed, int first, int last) {
        feed_document made{feed, {}};
        for (int n = last; n >= first; --n)
            made.items.push_back(text_item(feed + std::to_string(n), n % 2 ? "Report" : "report"));
        return made;
    };
    ASSERT_TRUE(store.store_documents({document("b", 1, 2)}, 50));
    ASSERT_TRUE(store.store_documents({document("a", 1, 4)}, 100));
    ASSERT_TRUE(store.store_documents({document("a", 3, 6)}, 200));
    EXPECT_TRUE(store.set_read("a", orvik::identity_key("a6")));

    const auto all = store.find_items("report");
    // Newest first: the last download, in document order, then the earlier one.
    EXPECT_EQ(ids(store, all),
              (std::vector<std::string>{"a6", "a5", "a4", "a3", "a2", "a1", "b2", "b1"}));
    EXPECT_EQ(all.total, 8u);
    search_options page;
    page.offset = 2;
    page.limit = 3;
    const auto second = store.find_items("report", page);
    EXPECT_EQ(ids(store, second), (std::vector<std::string>{"a4", "a3", "a2"}));
    EXPECT_EQ(second.total, 8u);

    search_options fresh;
    fresh.fresh_only = true;
    // b's last download brought all it has.
    EXPECT_EQ(ids(store, store.find_items("report", fresh)),
              (std::vector<std::string>{"a6", "a5", "b2", "b1"}));
    search_options only_b;
    only_b.feeds = std::vector<std::string>{"b", "unknown"};
    EXPECT_EQ(ids(store, store.find_items("report", only_b)),
              (std::vector<std::string>{"b2", "b1"}));
    search_options in_case;
    in_case.match_case = true;
    EXPECT_EQ(ids(store, store.find_items("Rep", in_case)),
              (std::vector<std::string>{"a5", "a3", "a1", "b1"}));

    const auto counted = store.match_count("report");
    EXPECT_EQ(counted.total, 8);
    EXPECT_EQ(counted.unread, 7);
    EXPECT_EQ(store.match_count("report", only_b).total, 2);
}

// How many items the index finds of a word every item holds, and whether it checks sound.
void expect_index_in_step(item_store& store, int items, const std::string& where) {
    EXPECT_EQ(store.match_count("item").total, items) << where;
    EXPECT_TRUE(store.check_search_index()) << where;
}

TEST(ItemSearch, TheIndexStaysInStepWithStoringDroppingForgettingAndTheCap) {
    item_store store("");
    const auto items = [](const std::string& feed, int first, int last, const char* word) {
        feed_document made{feed, {}};
        for (int n = last; n >= first; --n)
            made.items.push_back(text_item(feed + std::to_string(n),
                                           "Item " + std::string(word) + std::to_string(n)));
        return made;
    };
    ASSERT_TRUE(store.store_documents({items("a", 1, 10, "alpha"), items("b", 1, 5, "beta")}, 10));
    expect_index_in_step(store, 15, "stored");
    // A changed title is found by its new words only.
    ASSERT_TRUE(store.store_documents({items("a", 1, 10, "gamma")}, 20));
    EXPECT_EQ(store.match_count("alpha").total, 0);
    EXPECT_EQ(store.match_count("gamma").total, 10);
    expect_index_in_step(store, 15, "changed");
    // Items 1-5 leave the feed and the rule drops them.
    feed_document later = items("a", 6, 10, "gamma");
    later.keep = {orvik::items::retention::rule::items, 0};
    ASSERT_TRUE(store.store_documents({later}, 30));
    EXPECT_EQ(store.match_count("gamma").total, 5);
    expect_index_in_step(store, 10, "dropped");
    EXPECT_TRUE(store.forget_feed("b"));
    EXPECT_EQ(store.match_count("beta").total, 0);
    expect_index_in_step(store, 5, "forgotten");
    // A feed changing every identity at each refresh stops at the cap.
    const int cap = item_store::hard_cap_per_feed;
    feed_document flood{"flood", {}};
    flood.keep = {orvik::items::retention::rule::everything, 0};
    for (int n = 0; n < cap + 500; ++n)
        flood.items.push_back(text_item("f" + std::to_string(n), "item flood"));
    ASSERT_TRUE(store.store_documents({flood}, 40));
    flood.items.erase(flood.items.begin(), flood.items.begin() + 1000);
    for (int n = 0; n < 1000; ++n)
        flood.items.push_back(text_item("g" + std::to_string(n), "item flood"));
    ASSERT_TRUE(store.store_documents({flood}, 50));
    const auto count = store.count("flood");
    ASSERT_TRUE(count);
    EXPECT_EQ(store.match_count("flood").total, count->total);
    expect_index_in_step(store, 5 + count->total, "capped");
}

TEST(ItemSearch, ADamagedIndexIsRebuiltFromTheItemsInTheBackgroundAndToldOnce) {
    test_support::temp_dir dir;
    const std::string path = dir.file("items.db");
    {
        item_store store(path);
        ASSERT_TRUE(store.store_documents(
            {{"f", {text_item("one", "Harbour lights"), text_item("two", "Harbour walls")}}}, 10));
    }
    {
        // A word of no item, on a row no item has: the index is out of step with the items.
        auto db = orvik::items::database::open(path, false);
        ASSERT_EQ(db.exec("INSERT INTO item_index (rowid, title, description, author, category) "
                          "VALUES (4242, 'ghost harbour', '', '', '')"),
                  0);
    }
    item_store store(path);
    EXPECT_FALSE(store.check_search_index());
    store.wait_for_index();
    EXPECT_FALSE(store.take_index_notice().empty());
    EXPECT_TRUE(store.take_index_notice().empty()) << "told once";
    EXPECT_TRUE(store.check_search_index());
    EXPECT_EQ(store.find_items("ghost").total, 0u);
    EXPECT_EQ(store.find_items("harbour").total, 2u);
}

TEST(ItemSearch, ASearchThatMeetsADamagedIndexFindsNothingAndStartsTheRebuild) {
    test_support::temp_dir dir;
    const std::string path = dir.file("items.db");
    {
        item_store store(path);
        ASSERT_TRUE(store.store_documents({{"f", {text_item("one", "Harbour lights")}}}, 10));
        store.wait_for_index();
        auto db = orvik::items::database::open(path, false);
        ASSERT_EQ(db.exec("INSERT INTO item_index (rowid, title, description, author, category) "
                          "VALUES (4242, 'harbour ghost', '', '', '')"),
                  0);
    }
    item_store store(path);
    const auto found = store.find_items("harbour");
    EXPECT_TRUE(found.index_unusable);
    EXPECT_TRUE(found.items.empty());
    store.wait_for_index();
    EXPECT_FALSE(store.take_index_notice().empty());
    const auto again = store.find_items("harbour");
    EXPECT_FALSE(again.index_unusable);
    EXPECT_EQ(again.total, 1u);
}

} // namespace

namespace {

TEST(ItemSearch, ItemsWrittenBeforeTheIndexTookThemInAreFoundAfterARestart) {
    test_support::temp_dir dir;
    const std::string path = dir.file("items.db");
    {
        item_store store(path);
        ASSERT_TRUE(store.store_documents({{"f", {text_item("one", "Harbour lights")}}}, 10));
        store.wait_for_index();
    }
    {
        // As a kill right after a batch's commit leaves it: items beyond the index's mark.
        auto db = orvik::items::database::open(path, false);
        ASSERT_EQ(db.exec("INSERT INTO items (feed, key, identity, title, first_seen, last_seen) "
                          "VALUES (1, 77, 'two', 'Harbour walls', 20, 20)"),
                  0);
    }
    item_store store(path);
    const auto found = store.find_items("harbour");
    EXPECT_FALSE(found.index_unusable);
    EXPECT_EQ(found.total, 2u);
    EXPECT_TRUE(store.check_search_index());
}

} // namespace
