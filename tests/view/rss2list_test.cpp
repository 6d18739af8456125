#include "view/rss2list.h"

#include "content/ansi.h"
#include "content/entities.h"
#include "feeds/feed.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace orvik;

using platform::list_item;
using platform::list_view;
using test_support::temp_dir;
using test_support::write_bytes;

namespace {

// Three items: the first dated before the reference below, the second after it, the
// third without a link and with a date nobody can read.
const char* const three_items = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:dc="http://purl.org/dc/elements/1.1/"><channel>
<title>Лента &amp; новости</title><link>http://site.example/</link>
<description>Всё о &lt;главном&gt; &amp; прочем</description>
<item><title>First &amp;amp; more</title><link>http://site.example/1</link>
<pubDate>Mon, 02 Jan 2023 10:00:00 GMT</pubDate><dc:creator>Ann</dc:creator>
<category>News</category></item>
<item><title><![CDATA[Line
break	and tab]]></title><link>http://site.example/2</link>
<pubDate>Tue, 03 Jan 2023 10:00:00 GMT</pubDate></item>
<item><title>Третий</title><pubDate>someday</pubDate><category>Misc</category></item>
</channel></rss>
)";
const char* const reference = "02.01.2023 12:00:00";

std::vector<int> images(const list_view& list) {
    std::vector<int> result;
    for (size_t i = 0; i < list.size(); ++i)
        result.push_back(list[i].image());
    return result;
}

class NewsList : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("feed.xml");
        write_bytes(path_, three_items);
    }
    temp_dir dir_;
    std::string path_;
    rss2list filler_;
    list_view list_;
};

TEST_F(NewsList, OnlyItemsDatedAfterTheReferenceAreNew) {
    ASSERT_TRUE(filler_.load_file(path_));
    filler_.set_reference_date(reference);
    EXPECT_EQ(filler_.fill(list_), 1);
    ASSERT_EQ(list_.size(), 3u);
    EXPECT_EQ(images(list_), (std::vector<int>{0, 2, 0}));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list_[i].data(), static_cast<std::intptr_t>(i + 1));
}

TEST_F(NewsList, AnEmptyOrUnreadableReferenceMarksNothing) {
    struct reference_case {
        const char* reference;
        int new_rows;
    };
    for (const auto& c :
         {reference_case{"", 0}, reference_case{"yesterday", 0},
          reference_case{"Mon, 02 Jan 2023 10:00:00 GMT", 0}, reference_case{"01.01.2000", 2}}) {
        ASSERT_TRUE(filler_.load_file(path_));
        filler_.set_reference_date(c.reference);
        EXPECT_EQ(filler_.fill(list_), c.new_rows) << c.reference;
        EXPECT_EQ(list_[2].image(), 0) << "an unreadable item date is never new";
    }
}

TEST_F(NewsList, CaptionsAreDecodedTwiceAndBreaksBecomeSpaces) {
    ASSERT_TRUE(filler_.load_file(path_));
    filler_.fill(list_);
    EXPECT_EQ(list_[0].caption(), "First & more");
    EXPECT_EQ(list_[1].caption(), "Line break and tab");
    EXPECT_EQ(list_[2].caption(), ansi("Третий"));
    EXPECT_EQ(filler_.channel().items[0].title, "First & more");
    // A second fill of the same document decodes nothing more.
    filler_.channel().items[0].title = "&amp;lt;";
    filler_.fill(list_);
    EXPECT_EQ(list_[0].caption(), "&amp;lt;");
}

TEST_F(NewsList, SubItemsFollowTheSwitchedOnColumnsInOrder) {
    struct columns_case {
        bool author, category, date;
        std::vector<std::string> first_row, third_row;
    };
    const std::string date = "02.01.2023 10:00:00";
    for (const auto& c : {
             columns_case{false, false, true, {date}, {"someday"}},
             columns_case{true, true, true, {"Ann", "News", date}, {"", "Misc", "someday"}},
             columns_case{true, false, false, {"Ann"}, {""}},
             columns_case{false, true, false, {"News"}, {"Misc"}},
             columns_case{false, false, false, {}, {}},
         }) {
        ASSERT_TRUE(filler_.load_file(path_));
        filler_.show_author = c.author;
        filler_.show_category = c.category;
        filler_.show_date = c.date;
        filler_.fill(list_);
        EXPECT_EQ(list_[0].sub_items(), c.first_row);
        EXPECT_EQ(list_[2].sub_items(), c.third_row);
    }
}

TEST_F(NewsList, TheLinkTableFollowsItemNumbersAndSurvivesSorting) {
    ASSERT_TRUE(filler_.load_file(path_));
    filler_.fill(list_);
    using entry = rss2list::link_entry;
    EXPECT_EQ(filler_.links(), (std::vector<entry>{{"http://site.example/1", "First & more"},
                                                   {"http://site.example/2", "Line break and tab"},
                                                   {"", ""}}));
    list_.sort([](const list_item& a, const list_item& b) {
        return static_cast<int>(b.data() - a.data());
    });
    filler_.refresh_positions(list_);
    EXPECT_EQ(filler_.position_of("http://site.example/1"), 2);
    EXPECT_EQ(filler_.position_of("http://site.example/2"), 1);
    EXPECT_EQ(filler_.position_of(""), 0);
    EXPECT_EQ(filler_.position_of("http://elsewhere/"), -1);
}

TEST_F(NewsList, AnUnreadableDocumentEmptiesTheList) {
    ASSERT_TRUE(filler_.load_file(path_));
    filler_.fill(list_);
    EXPECT_FALSE(filler_.load_file(dir_.file("missing.xml")));
    EXPECT_TRUE(filler_.channel().empty());
    EXPECT_TRUE(filler_.links().empty());
    EXPECT_EQ(filler_.fill(list_), 0);
    EXPECT_TRUE(list_.empty());
}

TEST_F(NewsList, FillingIsOneBatch) {
    struct counting : platform::list_observer {
        int begun = 0, ended = 0;
        void update_begun() override { ++begun; }
        void update_ended() override { ++ended; }
    } seen;
    list_.add_observer(&seen);
    ASSERT_TRUE(filler_.load_file(path_));
    filler_.fill(list_);
    EXPECT_EQ(seen.begun, 1);
    EXPECT_EQ(seen.ended, 1);
}

TEST_F(NewsList, LoadTakesTheFeedsPreviousVisitAsReference) {
    orvik::feed_t feed;
    ASSERT_TRUE(filler_.load(feed, path_));
    EXPECT_EQ(filler_.reference_date(), "");
    EXPECT_EQ(filler_.fill(list_), 0);
    feed.datePrevious = reference;
    ASSERT_TRUE(filler_.load(feed, path_));
    EXPECT_EQ(filler_.fill(list_), 1);
}

TEST_F(NewsList, AFeedWithoutDescriptionGetsTheChannelsEscaped) {
    ASSERT_TRUE(filler_.load_file(path_));
    const std::string escaped = escape_xml(ansi("Всё о <главном> & прочем"));
    orvik::feed_t unset, empty, described;
    empty.description = "";
    described.description = "mine";
    for (orvik::feed_t* feed : {&unset, &empty, &described})
        filler_.supply_description(*feed);
    EXPECT_EQ(unset.description.value(), escaped);
    EXPECT_EQ(empty.description.value(), escaped);
    EXPECT_EQ(described.description.value(), "mine");
    EXPECT_EQ(filler_.channel().title, ansi("Лента & новости"));
}

TEST_F(NewsList, Koi8rTitlesAreShownInTheProgramsEncoding) {
    ASSERT_TRUE(filler_.load_file(test_support::data_file("rss10-rdf-koi8r-declared.xml")));
    EXPECT_EQ(filler_.encoding(), "koi8-r");
    filler_.fill(list_);
    ASSERT_FALSE(list_.empty());
    EXPECT_EQ(list_[0].caption(), ansi("Открылся новый мост через реку"));
}

TEST_F(NewsList, PreparedRowsShowWhatAFillShowsAndMayBeLeftOutOrMarked) {
    filler_.show_author = true;
    ASSERT_TRUE(filler_.load_document(reference, "http://site.example/feed.xml", path_));
    filler_.fill(list_);
    const std::vector<std::string> filled = test_support::row_texts(list_);
    const auto links = filler_.links();

    // Read elsewhere, taken by a filler whose columns rule.
    rss2list loaded;
    ASSERT_TRUE(loaded.load_document(reference, "http://site.example/feed.xml", path_));
    loaded.prepare_rows();
    rss2list shown;
    shown.show_author = true;
    shown.take_loaded(std::move(loaded));
    ASSERT_EQ(shown.prepared_rows(), 3u);
    list_view prepared;
    const auto keep_all = [](std::intptr_t, int&) { return true; };
    EXPECT_EQ(shown.add_rows(prepared, 0, 2, keep_all), 2u);
    EXPECT_EQ(shown.add_rows(prepared, 2, 5, keep_all), 1u);
    EXPECT_EQ(test_support::row_texts(prepared), filled);
    EXPECT_EQ(shown.links(), links);
    EXPECT_EQ(shown.reference_date(), reference);

    // The second row left out, the third marked read.
    list_view kept;
    shown.prepare_rows();
    shown.add_rows(kept, 0, 3, [](std::intptr_t number, int& image) {
        if (number == 3)
            image = 1;
        return number != 2;
    });
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].caption(), "First & more");
    EXPECT_EQ(kept[1].data(), 3);
    EXPECT_EQ(kept[1].image(), 1);
}

} // namespace
