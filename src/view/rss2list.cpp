#include "view/rss2list.h"

#include "content/date_parser.h"
#include "content/entities.h"
#include "content/plain_text.h"
#include "feeds/feed.h"

#include <algorithm>

namespace orvik {

namespace {

std::string address_of(const feed_t& feed) {
    return feed.xmlUrl.is_set() ? feed.xmlUrl.value() : std::string();
}

} // namespace

bool rss2list::load(const orvik::feed_t& feed, const std::string& document_path) {
    return load_document(feed.datePrevious.is_set() ? feed.datePrevious.value() : std::string(),
                         address_of(feed), document_path);
}

bool rss2list::load_document(std::string reference_date, const std::string& document_address,
                             const std::string& document_path) {
    reference_date_ = std::move(reference_date);
    begin_load();
    const bool read = channel_.parse_file(document_path);
    end_load(document_address);
    return read;
}

void rss2list::load_channel(const feed_t& feed, channel_t channel) {
    load_parsed(feed.datePrevious.is_set() ? feed.datePrevious.value() : std::string(),
                address_of(feed), std::move(channel));
}

void rss2list::load_parsed(std::string reference_date, const std::string& document_address,
                           channel_t channel) {
    reference_date_ = std::move(reference_date);
    begin_load();
    channel_ = std::move(channel);
    end_load(document_address);
}

// Leaves the reference date alone, so a caller who wants new marks sets it before the rows are
// made.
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
    prepared_.clear();
    encoding_.clear();
    // The next pass over the new document's titles has to do their second decoding.
    titles_decoded_ = false;
}

void rss2list::end_load(const std::string& document_address) {
    channel_.resolve_links(document_address);
    encoding_ = channel_.encoding;
    // Conversion comes before decoding, so it meets the character references still as written.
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
    // Set after the loop because prepare reads it for each item; set earlier, the later titles
    // would miss their second decoding.
    titles_decoded_ = true;
    return new_rows;
}

rss2list::prepared_row rss2list::prepare(item_t& item) {
    const date_parser date(item.date);
    prepared_row prepared{date.text()};
    if (!titles_decoded_) {
        // load_file decoded the references once; titles are often escaped twice
        // ("&amp;lt;sup&amp;gt;"), so they get a second pass as markup made text, but only
        // one per document.
        item.title = plain_text(item.title);
    }
    prepared.is_new = !prepared.date_text.empty() && !reference_date_.empty() &&
                      date.is_later_than(std::string_view(reference_date_));
    if (item.link.empty())
        links_.emplace_back();
    else
        links_.emplace_back(item.link, item.title);
    return prepared;
}

void rss2list::set_row(platform::list_item& row, std::intptr_t number, const item_t& item,
                       std::string date_text, int image) const {
    row.set_data(number);
    row.set_caption(item.title);
    row.set_image(image);
    // A column switched off adds nothing and the later ones move up: with only category and date
    // shown, the category is the first sub-item.
    if (show_author)
        row.add_sub_item(item.author);
    if (show_category)
        row.add_sub_item(item.category);
    if (show_date)
        row.add_sub_item(std::move(date_text));
}

bool rss2list::add_row(platform::list_view& list, item_t& item) {
    prepared_row prepared = prepare(item);
    set_row(list.add(), item_counter_, item, std::move(prepared.date_text),
            prepared.is_new ? news_row_image::new_item : news_row_image::unread);
    return prepared.is_new;
}

void rss2list::prepare_rows() {
    links_.clear();
    prepared_.clear();
    prepared_.reserve(channel_.items.size());
    for (item_t& item : channel_.items)
        prepared_.push_back(prepare(item));
    titles_decoded_ = true;
}

std::size_t rss2list::add_rows(platform::list_view& list, std::size_t first, std::size_t count,
                               const std::function<bool(std::intptr_t number, int& image)>& keep) {
    // With 10 prepared rows, first 8 and count 5, end is 10 and the items numbered 9 and 10 are
    // offered to keep.
    const std::size_t end = std::min({first + count, prepared_.size(), channel_.items.size()});
    std::vector<std::pair<std::intptr_t, int>> kept;
    // A first past the end gives no rows; the test keeps the unsigned subtraction from wrapping to
    // a huge reserve.
    kept.reserve(end > first ? end - first : 0);
    for (std::size_t i = first; i < end; ++i) {
        const auto number = static_cast<std::intptr_t>(i + 1);
        int image = prepared_[i].is_new ? news_row_image::new_item : news_row_image::unread;
        if (keep(number, image))
            kept.emplace_back(number, image);
    }
    // The rows are chosen beforehand because append needs their number; next then takes one kept
    // entry for each row.
    std::size_t next = 0;
    list.append(kept.size(), [&](platform::list_item& row) {
        const auto [number, image] = kept[next++];
        const auto at = static_cast<std::size_t>(number) - 1;
        // The date text is moved out, so prepare_rows must run again before the same row can be
        // added a second time.
        set_row(row, number, channel_.items[at], std::move(prepared_[at].date_text), image);
    });
    return kept.size();
}

void rss2list::take_loaded(rss2list&& loaded) {
    encoding_ = std::move(loaded.encoding_);
    item_counter_ = loaded.item_counter_;
    reference_date_ = std::move(loaded.reference_date_);
    // The old row indexes belong to the channel being replaced; refresh_positions has to build new
    // ones.
    positions_.clear();
    channel_ = std::move(loaded.channel_);
    links_ = std::move(loaded.links_);
    prepared_ = std::move(loaded.prepared_);
    // Travels with the channel, or a later fill would decode its titles once too often.
    titles_decoded_ = loaded.titles_decoded_;
}

void rss2list::supply_description(orvik::feed_t& feed) const {
    if (!feed.description.has_content() && !channel_.description.empty())
        feed.description = escape_xml(channel_.description);
}

void rss2list::refresh_positions(const platform::list_view& list) {
    positions_.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        const std::intptr_t number = list[i].data();
        // A row whose number has no link entry is skipped. When several rows share a link, the
        // last one in the list wins.
        if (number >= 1 && static_cast<size_t>(number) <= links_.size())
            positions_[links_[static_cast<size_t>(number) - 1].first] = static_cast<int>(i);
    }
}

int rss2list::position_of(const std::string& link) const {
    const auto found = positions_.find(link);
    return found == positions_.end() ? -1 : found->second;
}

} // namespace orvik
