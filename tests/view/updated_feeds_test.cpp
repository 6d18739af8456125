#include "feed_states.h"
#include "view/updated_feeds.h"

#include "content/ansi.h"
#include "content/file_names.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;

using orvik::feed_t;
using test_support::temp_dir;
using test_support::write_bytes;

namespace {

std::string rss_item(const char* title, const char* date) {
    return std::string("<item><title>") + title + "</title><pubDate>" + date + "</pubDate></item>";
}

class UpdatedFeeds : public ::testing::Test {
protected:
    // A feed node with the given image whose stored document holds `items`.
    platform::tree_node& add_feed(platform::tree_node* parent, const std::string& title, int image,
                                  const char* date_previous, const std::string& items,
                                  const char* encoding = "utf-8") {
        auto record = std::make_unique<feed_t>();
        const std::string url = "http://feeds.example/" + title;
        record->title = title;
        record->xmlUrl = url;
        if (date_previous)
            record->datePrevious = date_previous;
        write_bytes(feeds_dir() + document_file_name(url),
                    std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
                        "\"?><rss><channel><title>" + title + "</title>" + items +
                        "</channel></rss>");
        platform::tree_node& node = tree_.add(parent, title, std::move(record));
        test_support::show_state(node, image);
        return node;
    }
    std::string feeds_dir() const { return dir_.path().string() + "/"; }

    temp_dir dir_;
    platform::tree_view tree_;
};

TEST_F(UpdatedFeeds, OnlyNewItemsOfUpdatedFeedsNewestFirstWithTheirFeedsTitle) {
    platform::tree_node& folder = tree_.add(nullptr, "folder", std::make_unique<feed_t>());
    folder.set_image(orvik::tree_image::folder_open);
    add_feed(&folder, "A", 2, "02.01.2023 12:00:00",
             rss_item("a-old", "Mon, 02 Jan 2023 10:00:00 GMT") +
                 rss_item("a-new", "Tue, 03 Jan 2023 10:00:00 GMT") + rss_item("a-undated", "") +
                 rss_item("a-unreadable", "someday"));
    add_feed(nullptr, "B", 21, "01.01.2000", rss_item("b-read", "Wed, 04 Jan 2023 10:00:00 GMT"));
    add_feed(nullptr, "C", 2, nullptr, rss_item("c-no-visit", "Wed, 04 Jan 2023 10:00:00 GMT"));
    add_feed(nullptr, "D", 2, "01.01.2023",
             rss_item("d-newest", "Thu, 05 Jan 2023 10:00:00 GMT") +
                 rss_item("d-middle", "Mon, 02 Jan 2023 11:00:00 GMT"));
    std::vector<std::string> shown;
    int pumped = 0;
    const channel_t result = collect_updated_items(
        tree_, feeds_dir(),
        {[&](const std::string& title) { shown.push_back(title); }, [&] { ++pumped; }});
    std::vector<std::string> titles;
    for (const item_t& item : result.items)
        titles.push_back(item.title);
    // The date that cannot be read stands with the item before it in its document.
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "<i>[D]</i><br><br>d-newest", "<i>[A]</i><br><br>a-new",
                          "<i>[A]</i><br><br>a-unreadable", "<i>[D]</i><br><br>d-middle"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(pumped, 3);
    EXPECT_TRUE(result.title.empty());
    EXPECT_TRUE(result.encoding.empty());
}

TEST_F(UpdatedFeeds, DocumentsAreConvertedAndMissingOrHtmlOnesSkipped) {
    const std::string koi8_title = "\xEE\xCF\xD7\xCF\xC5"; // "Новое" in KOI8-R
    add_feed(nullptr, "K", 2, "01.01.2023",
             rss_item(koi8_title.c_str(), "Mon, 02 Jan 2023 10:00:00 GMT"), "koi8-r");
    add_feed(nullptr, "H", 2, "01.01.2023", "");
    write_bytes(feeds_dir() + document_file_name("http://feeds.example/H"),
                "<html><item><title>x</title><pubDate>Mon, 02 Jan 2023 10:00:00 GMT</pubDate>"
                "</item></html>");
    auto missing = std::make_unique<feed_t>();
    missing->xmlUrl = "http://feeds.example/never-downloaded";
    missing->datePrevious = "01.01.2023";
    test_support::show_state(tree_.add(nullptr, "M", std::move(missing)), 2);
    rss2html generator;
    const std::string& page = render_updated_feeds(generator, tree_, feeds_dir());
    EXPECT_EQ(generator.item_count(), 1);
    EXPECT_NE(page.find("<i>[K]</i><br><br>" + ansi("Новое")), std::string::npos);
    EXPECT_NE(page.find("charset=\""), std::string::npos) << "the page declares no charset";
}

TEST_F(UpdatedFeeds, FeedAndItemTitlesStayTextOnThePage) {
    add_feed(nullptr, "&lt;script&gt;x", 2, "01.01.2023",
             rss_item("<![CDATA[<img src=x onerror=y>]]> &amp;", "Mon, 02 Jan 2023 10:00:00 GMT"));
    rss2html generator;
    const std::string& page = render_updated_feeds(generator, tree_, feeds_dir());
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_EQ(page.find("<img"), std::string::npos) << page;
    EXPECT_NE(page.find("<i>[&lt;script&gt;x]</i><br><br>&lt;img src=x onerror=y&gt;"),
              std::string::npos)
        << page;
}

TEST_F(UpdatedFeeds, NoUpdatedFeedsGiveAPageWithoutItems) {
    add_feed(nullptr, "B", 1, "01.01.2000", rss_item("b", "Wed, 04 Jan 2023 10:00:00 GMT"));
    rss2html generator;
    render_updated_feeds(generator, tree_, feeds_dir());
    EXPECT_TRUE(generator.no_items());
}

} // namespace
