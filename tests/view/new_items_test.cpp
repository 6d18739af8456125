// What the updated feeds page and the search's "new only" take as new: what the feed's last
// download brought, as the read marks know it, whatever the items' dates say.

#include "search_fixture.h"
#include "view/news_search.h"
#include "view/updated_feeds.h"

#include "feeds/feed_node.h"
#include "reading/reading_marks.h"

#include <vector>

using namespace orvik;

namespace {

struct rss_entry {
    const char* guid;
    const char* date; // "" writes no date
};

std::string document_of(const std::vector<rss_entry>& entries) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                       "<title>Feed</title>";
    for (const rss_entry& entry : entries) {
        text +=
            std::string("<item><title>") + entry.guid + "</title><guid>" + entry.guid + "</guid>";
        if (*entry.date)
            text += std::string("<pubDate>") + entry.date + "</pubDate>";
        text += "<description>news</description></item>";
    }
    return text + "</channel></rss>";
}

std::vector<std::uint64_t> keys_of(const std::string& document) {
    channel_t channel;
    channel.parse_text(document);
    return identity_keys(channel);
}

const rss_entry earlier_a{"a", "Tue, 03 Jan 2023 10:00:00 GMT"};
const rss_entry earlier_b{"b", "Mon, 02 Jan 2023 10:00:00 GMT"};
// Back-dated to before the last visit, yet never seen before.
const rss_entry backdated_c{"c", "Thu, 01 Dec 2022 10:00:00 GMT"};
const rss_entry portuguese_d{"d", "Seg, 24 Set 2018 10:00:00 -0300"};
const rss_entry undated_e{"e", ""};

struct download_case {
    const char* name;
    // The documents the feed's downloads stored, the last one on disk.
    std::vector<std::vector<rss_entry>> downloads;
    // The titles of the new items, newest first (an item whose date cannot be read sorts
    // with the item before it in its document; one without a date last).
    std::vector<std::string> updated_page;
    // The same items as the search keeps them with "new only".
    std::vector<std::string> searched;
};

void PrintTo(const download_case& row, std::ostream* out) {
    *out << row.name;
}

class NewItems : public search_test::SearchTree,
                 public ::testing::WithParamInterface<download_case> {
protected:
    read_state marks_;
};

class NewItemsByDate : public search_test::SearchTree {};

std::vector<std::string> titles_of(const channel_t& result) {
    std::vector<std::string> titles;
    for (const item_t& item : result.items)
        titles.push_back(item.title);
    return titles;
}

} // namespace

TEST_P(NewItems, AreWhatTheLastDownloadBroughtWhateverTheirDates) {
    const download_case& row = GetParam();
    // Stored as the download path stores them: each document noted in the marks, the last
    // one kept on disk. The last visit was on 02.01.2023 at noon, between b's and a's dates.
    auto record = std::make_unique<feed_t>();
    const std::string url = "http://feeds.example/F";
    record->title = "F";
    record->xmlUrl = url;
    record->datePrevious = std::string("02.01.2023 12:00:00");
    const std::string key = reading_key(*record);
    std::string last;
    for (const auto& entries : row.downloads) {
        last = document_of(entries);
        marks_.note_document(key, keys_of(last), 20000);
    }
    test_support::write_bytes(feeds_dir() + document_file_name(url), last);
    test_support::show_state(tree_.add(nullptr, "F", std::move(record)), 2);

    updated_feeds_hooks updated;
    updated.reading = &marks_;
    std::vector<std::string> expected_page;
    for (const std::string& title : row.updated_page)
        expected_page.push_back("<i>[F]</i><br><br>" + title);
    EXPECT_EQ(titles_of(collect_updated_items(tree_, feeds_dir(), updated)), expected_page);

    search_hooks searched;
    searched.reading = &marks_;
    search_query query;
    query.new_only = true;
    EXPECT_EQ(titles_of(search_news(tree_, feeds_dir(), query, searched)), row.searched);
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, NewItems,
    ::testing::Values(
        download_case{"first_download_everything_new_whatever_the_dates",
                      {{earlier_b, portuguese_d, undated_e}},
                      {"b", "d", "e"},
                      {"b", "d", "e"}},
        download_case{
            "backdated_unparsable_and_undated_newcomers",
            {{earlier_a, earlier_b}, {backdated_c, earlier_a, earlier_b, portuguese_d, undated_e}},
            {"d", "c", "e"},
            {"d", "c", "e"}},
        download_case{"the_same_document_again_brings_nothing_new",
                      {{earlier_a, earlier_b}, {earlier_a, earlier_b}},
                      {},
                      {}},
        download_case{"only_the_last_download_counts",
                      {{earlier_b}, {earlier_a, earlier_b}, {backdated_c, earlier_a, earlier_b}},
                      {"c"},
                      {"c"}}),
    [](const ::testing::TestParamInfo<download_case>& info) { return info.param.name; });

TEST_F(NewItemsByDate, OfAFeedTheMarksDoNotKnowAreThoseDatedAfterTheLastVisit) {
    // A document stored before the marks were kept, with the marks in use for other feeds.
    add_feed(nullptr, "Old", document_of({earlier_a, earlier_b, backdated_c}), 2,
             "02.01.2023 12:00:00");
    read_state marks;
    marks.note_document("some other feed", {1, 2}, 20000);
    updated_feeds_hooks updated;
    updated.reading = &marks;
    EXPECT_EQ(titles_of(collect_updated_items(tree_, feeds_dir(), updated)),
              std::vector<std::string>{"<i>[Old]</i><br><br>a"});
    search_hooks searched;
    searched.reading = &marks;
    search_query query;
    query.new_only = true;
    EXPECT_EQ(titles_of(search_news(tree_, feeds_dir(), query, searched)),
              std::vector<std::string>{"a"});
}
