// The marked and numbered searches over feeds the item store knows: the index finds the
// candidates, the pages are made and marked as for the documents' items.

#include "search_fixture.h"
#include "view/news_search.h"

#include "content/ansi.h"
#include "feeds/feed_node.h"
#include "items/item_store.h"
#include "items/sqlite_handles.h"
#include "reading/reading_marks.h"
#include "view/rss2html.h"

#include <vector>

using namespace orvik;

namespace {

const std::string mark_end = "</span>";

std::string marked(const std::string& text) {
    return search_mark_open + text + mark_end;
}

item_t stored(const std::string& id, const std::string& title, const std::string& description,
              const std::string& date = "Mon, 02 Jan 2023 10:00:00 GMT") {
    item_t item;
    item.id = id;
    item.title = title;
    item.description = description;
    item.date = date;
    return item;
}

class IndexedSearch : public search_test::SearchTree {
protected:
    // A feed whose items are in the store (and, for a search without the index, in its
    // document as well).
    platform::tree_node& add_stored_feed(const std::string& title, std::vector<item_t> items) {
        std::vector<search_test::item_text> texts;
        for (const item_t& item : items)
            texts.push_back({item.title, item.description, item.date});
        platform::tree_node& node =
            add_feed(nullptr, title, search_test::rss_document(title, texts));
        EXPECT_TRUE(
            store_.store_documents({{reading_key(*record_of(node)), std::move(items)}}, 100));
        return node;
    }
    channel_t search(const std::string& text, bool match_case = false, bool new_only = false,
                     bool selected_only = false) {
        search_query query{text, match_case, new_only, selected_only, true};
        search_hooks hooks;
        hooks.items = &store_;
        return search_news(tree_, feeds_dir(), query, hooks);
    }
    std::vector<std::string> titles(const channel_t& result) {
        std::vector<std::string> found;
        for (const item_t& item : result.items)
            found.push_back(item.title);
        return found;
    }

    test_support::temp_dir store_dir_;
    items::item_store store_{store_dir_.file("items.db")};
};

TEST_F(IndexedSearch, WordsApartAreFoundAndMarkedEachWhereTheQueryIsNotFoundAsTyped) {
    add_stored_feed("Port", {stored("1", "Storm hits the harbour", "Ships stay in port"),
                             stored("2", "Harbour festival", "Music under storm clouds"),
                             stored("3", "Quiet day", "Nothing at all")});
    struct case_t {
        std::string query;
        std::vector<std::string> titles;
    };
    const std::vector<case_t> cases = {
        {"storm harbour",
         {marked("Storm") + " hits the " + marked("harbour"), marked("Harbour") + " festival"}},
        {"storm -festival", {marked("Storm") + " hits the harbour"}},
        {"\"harbour festival\"", {marked("Harbour festival")}},
        {"festival", {"Harbour " + marked("festival")}},
        {"harb", {"Storm hits the " + marked("harb") + "our", marked("Harb") + "our festival"}},
        {"arbour", {}},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(titles(search(c.query)), c.titles) << c.query;
    // The query as typed where it is found, its words only where it is not.
    add_stored_feed("Quay", {stored("4", "Storm harbour", "storm at the harbour")});
    const channel_t both = search("storm harbour");
    ASSERT_EQ(both.items.size(), 3u);
    EXPECT_EQ(both.items[2].title, marked("Storm harbour"));
    EXPECT_EQ(both.items[2].description, "storm at the harbour");
}

TEST_F(IndexedSearch, OptionsAndBadQueriesAnswerAsTheySay) {
    platform::tree_node& a = add_stored_feed("A", {stored("a1", "Report one", "")});
    add_stored_feed("B", {stored("b1", "report two", "")});
    // A's item leaves: only B's last download brought something.
    EXPECT_TRUE(store_.store_documents({{reading_key(*record_of(a)), {}}}, 200));
    EXPECT_EQ(titles(search("report")).size(), 2u);
    EXPECT_EQ(titles(search("Report", true)),
              (std::vector<std::string>{marked("Report") + " one"}));
    EXPECT_EQ(titles(search("report", false, true)),
              (std::vector<std::string>{marked("report") + " two"}));
    tree_.select(&a);
    EXPECT_EQ(titles(search("report", false, false, true)),
              (std::vector<std::string>{marked("Report") + " one"}));
    for (const char* bad : {"-report", "\"\" --", "\x01\x02"}) {
        const channel_t result = search(bad);
        EXPECT_TRUE(result.items.empty()) << bad;
        EXPECT_NE(result.description.find(ansi("Ничего не найдено.")), std::string::npos);
        EXPECT_NE(result.description.find(ansi("В запросе")), std::string::npos)
            << result.description;
    }
    EXPECT_TRUE(search(std::string(100 * 1024, 'r')).items.empty());
}

TEST_F(IndexedSearch, ADamagedIndexIsToldOnceAndTheFeedsAreReadWithoutIt) {
    add_stored_feed("Port", {stored("1", "Storm hits the harbour", "")});
    store_.wait_for_index();
    {
        auto db = items::database::open(store_.path(), false);
        ASSERT_EQ(db.exec("INSERT INTO item_index (rowid, title, description, author, category) "
                          "VALUES (999, 'storm', '', '', '')"),
                  0);
    }
    const channel_t first = search("storm");
    EXPECT_EQ(titles(first), (std::vector<std::string>{marked("Storm") + " hits the harbour"}));
    EXPECT_NE(first.description.find(ansi("Указатель поиска")), std::string::npos);
    store_.wait_for_index();
    const channel_t second = search("storm");
    EXPECT_EQ(titles(second), titles(first));
    EXPECT_EQ(second.description.find(ansi("Указатель поиска")), std::string::npos);
}

TEST_F(IndexedSearch, TheNumberedSearchTakesTheIndexsItemsInTreeAndFeedOrder) {
    add_stored_feed("A", {stored("a1", "Storm one", ""), stored("a2", "Calm", ""),
                          stored("a3", "Storm two", "")});
    add_stored_feed("B", {stored("b1", "Harbour storm", "")});
    rss2html generator;
    search_hooks hooks;
    hooks.items = &store_;
    const auto result =
        search_news_numbered(generator, tree_, feeds_dir(), feeds_dir(), {"storm"}, hooks);
    EXPECT_EQ(result.found, 3);
    const std::string& page = generator.output();
    const auto at = [&](const std::string& title) { return page.find(title); };
    ASSERT_NE(at("[1] Storm one"), std::string::npos) << page;
    EXPECT_LT(at("[1] Storm one"), at("[2] Storm two"));
    EXPECT_LT(at("[2] Storm two"), at("[3] Harbour storm"));
    EXPECT_EQ(at("Calm"), std::string::npos);
}

} // namespace
