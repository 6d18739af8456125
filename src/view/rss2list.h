#pragma once
// The news list filler: loads a feed's stored document and shows its items as rows of
// a list view, marking the items dated after the user's previous visit. Main thread
// only (the list is a window control).

#include "content/channel.h"
#include "platform/list_view.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvik {

class feed_t;

// Image indexes of the news list's rows.
namespace news_row_image {
inline constexpr int unread = 0;
inline constexpr int read = 1;
inline constexpr int new_item = 2;
} // namespace news_row_image

class rss2list {
public:
    // (link, title) of one row.
    using link_entry = std::pair<std::string, std::string>;

    rss2list() = default;

    // Takes the feed's datePrevious as the reference date ("" when it has none), then
    // load_file, resolving the items' relative links against the feed's address.
    bool load(const orvik::feed_t& feed, const std::string& document_path);
    // Parses the document, converts the shown fields to windows-1251 and decodes their
    // character references; false when the file cannot be read (the channel stays empty).
    bool load_file(const std::string& document_path);
    // As load, from a document the caller parsed already.
    void load_channel(const feed_t& feed, channel_t channel);

    // Empties the list and adds one row per item: caption = title, data word = item
    // number (1-based), image 0, or 2 for an item newer than the reference date, and the
    // sub-items author, category, date as switched on. Returns the number of new rows.
    int fill(platform::list_view& list);

    // Gives a feed without a description the channel's, escaped for the feed list.
    void supply_description(orvik::feed_t& feed) const;

    // Rebuilds the map from link to row index after the rows were put in another order.
    void refresh_positions(const platform::list_view& list);
    // The row index of an item link as of the last refresh_positions; -1 when unknown.
    int position_of(const std::string& link) const;

    const channel_t& channel() const { return channel_; }
    channel_t& channel() { return channel_; }
    // Entry N-1 holds the row of item number N; callers check 1 <= N <= size first.
    const std::vector<link_entry>& links() const { return links_; }
    const std::string& encoding() const { return encoding_; }
    const std::string& reference_date() const { return reference_date_; }
    void set_reference_date(std::string date_text) { reference_date_ = std::move(date_text); }

    bool show_date = true;
    bool show_author = false;
    bool show_category = false;

private:
    void begin_load();
    void end_load(const std::string& document_address);
    // Adds the row of the current item; true when it is new.
    bool add_row(platform::list_view& list, item_t& item);

    std::string encoding_;
    int item_counter_ = 0;
    std::string reference_date_;
    std::map<std::string, int> positions_;
    channel_t channel_;
    std::vector<link_entry> links_;
    // The titles got their second decoding from an earlier fill of this document.
    bool titles_decoded_ = false;
};

} // namespace orvik
