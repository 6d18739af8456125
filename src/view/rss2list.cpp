#include "view/rss2list.h"

#include "content/date_parser.h"
#include "content/entities.h"
#include "feeds/feed.h"

#include <algorithm>

namespace orvik {

namespace {

std::string address_of(const feed_t& feed) {
    return feed.xmlUrl.is_set() ? feed.xmlUrl.value() : std::string();
}

} // namespace

bool rss2list::load(const orvik::feed_t& feed, const std::string& document_path) {
    reference_date_ = feed.datePrevious.is_set() ? feed.datePrevious.value() : std::string();
    begin_load();
    const bool read = channel_.parse_file(document_path);
    end_load(address_of(feed));
    return read;
}

void rss2list::load_channel(const feed_t& feed, channel_t channel) {
    reference_date_ = feed.datePrevious.is_set() ? feed.datePrevious.value() : std::string();
    begin_load();
    channel_ = std::move(channel);
    end_load(address_of(feed));
}

bool rss2list::load_file(const std::string& document_path) {
    begin_load();
    const bool read = channel_.parse_file(document_path);
    end_load({});
    return read;
}

void rss2list::begin_load() {
    channel_.clear();
    links_.clear();
    positions_.clear();
    encoding_.clear();
    titles_decoded_ = false;
}

void rss2list::end_load(const std::string& document_address) {
    channel_.resolve_links(document_address);
    encoding_ = channel_.encoding;
    channel_.convert_channel(encoding_, false);
    channel_.decode_channel_entities();
}

int rss2list::fill(platform::list_view& list) {
    item_counter_ = 0;
    list.clear();
    // Rows of an earlier fill name items of the channel they were made for.
    links_.clear();
    if (channel_.empty())
        return 0;
    int new_rows = 0;
    platform::list_update batch(list);
    for (item_t& item : channel_.items) {
        ++item_counter_;
        if (add_row(list, item))
            ++new_rows;
    }
    titles_decoded_ = true;
    return new_rows;
}

bool rss2list::add_row(platform::list_view& list, item_t& item) {
    platform::list_item& row = list.add();
    row.set_data(item_counter_);
    const date_parser date(item.date);
    std::string date_text = date.text();
    if (!titles_decoded_) {
        // load_file decoded the references once; titles are often escaped twice
        // ("&amp;amp;"), so they get a second pass, but only one per document.
        item.title = decode_entities(item.title);
        std::replace_if(
            item.title.begin(), item.title.end(),
            [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    }
    row.set_caption(item.title);
    row.set_image(news_row_image::unread);
    if (show_author)
        row.add_sub_item(item.author);
    if (show_category)
        row.add_sub_item(item.category);
    const bool is_new = !date_text.empty() && !reference_date_.empty() &&
                        date.is_later_than(std::string_view(reference_date_));
    if (show_date)
        row.add_sub_item(std::move(date_text));
    if (is_new)
        row.set_image(news_row_image::new_item);
    if (item.link.empty())
        links_.emplace_back();
    else
        links_.emplace_back(item.link, item.title);
    return is_new;
}

void rss2list::supply_description(orvik::feed_t& feed) const {
    if (!feed.description.has_content() && !channel_.description.empty())
        feed.description = escape_xml(channel_.description);
}

void rss2list::refresh_positions(const platform::list_view& list) {
    positions_.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        const std::intptr_t number = list[i].data();
        if (number >= 1 && static_cast<size_t>(number) <= links_.size())
            positions_[links_[static_cast<size_t>(number) - 1].first] = static_cast<int>(i);
    }
}

int rss2list::position_of(const std::string& link) const {
    const auto found = positions_.find(link);
    return found == positions_.end() ? -1 : found->second;
}

} // namespace orvik
