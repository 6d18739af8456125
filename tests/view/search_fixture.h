#pragma once
// Feed trees whose feeds have stored documents, for the search tests.

#include "content/file_names.h"
#include "feed_states.h"
#include "feeds/feed.h"
#include "platform/tree_view.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace search_test {

struct item_text {
    std::string title;
    std::string description;
    std::string date = "Mon, 02 Jan 2023 10:00:00 GMT";
};

inline std::string rss_document(const std::string& channel_title,
                                const std::vector<item_text>& items,
                                const std::string& encoding = "windows-1251") {
    std::string text = "<?xml version=\"1.0\" encoding=\"" + encoding +
                       "\"?><rss version=\"2.0\"><channel><title>" + channel_title + "</title>";
    for (const item_text& item : items)
        text += "<item><title>" + item.title + "</title><description>" + item.description +
                "</description><author>someone</author><pubDate>" + item.date + "</pubDate></item>";
    return text + "</channel></rss>";
}

class SearchTree : public ::testing::Test {
protected:
    // A feed node showing `image` whose stored document is `document` (none when empty).
    platform::tree_node& add_feed(platform::tree_node* parent, const std::string& title,
                                  const std::string& document, int image = 1,
                                  const char* date_previous = "01.01.2023") {
        auto record = std::make_unique<orvik::feed_t>();
        const std::string url = "http://feeds.example/" + title;
        record->title = title;
        record->xmlUrl = url;
        if (date_previous)
            record->datePrevious = std::string(date_previous);
        if (!document.empty())
            test_support::write_bytes(feeds_dir() + orvik::document_file_name(url), document);
        platform::tree_node& node = tree_.add(parent, title, std::move(record));
        test_support::show_state(node, image);
        return node;
    }
    platform::tree_node& add_folder(platform::tree_node* parent, const std::string& title) {
        auto record = std::make_unique<orvik::feed_t>();
        record->title = title;
        return tree_.add(parent, title, std::move(record));
    }
    std::string feeds_dir() const { return dir_.path().string() + "/"; }

    test_support::temp_dir dir_;
    platform::tree_view tree_;
};

} // namespace search_test
