#pragma once
// The news list filler: loads a feed's stored document and shows its items as rows of
// a list view, marking the items dated after the user's previous visit. Main thread
// only (the list is a window control), but for a filler of its own that loads and
// prepares the rows on another thread (load_document, prepare_rows) and is then taken
// by the main thread's (take_loaded, add_rows).

#include "content/channel.h"
#include "platform/list_view.h"

#include <functional>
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
// The same, starred.
inline constexpr int unread_starred = 3;
inline constexpr int read_starred = 4;
inline constexpr int new_starred = 5;
} // namespace news_row_image

class rss2list {
public:
    // (link, title) of one row.
    using link_entry = std::pair<std::string, std::string>;

    rss2list() = default;

    // Takes the feed's datePrevious as the reference date ("" when it has none), then
    // load_file, resolving the items' relative links against the feed's address.
    bool load(const orvik::feed_t& feed, const std::string& document_path);
    // As load, with the feed's datePrevious ("" for none) and address given.
    bool load_document(std::string reference_date, const std::string& document_address,
                       const std::string& document_path);
    // Parses the document, converts the shown fields to windows-1251 and decodes their
    // character references; false when the file cannot be read (the channel stays empty).
    bool load_file(const std::string& document_path);
    // As load, from a document the caller parsed already.
    void load_channel(const feed_t& feed, channel_t channel);
    // As load_document, from a document the caller parsed already.
    void load_parsed(std::string reference_date, const std::string& document_address,
                     channel_t channel);

    // Empties the list and adds one row per item: caption = title, data word = item
    // number (1-based), image 0, or 2 for an item newer than the reference date, and the
    // sub-items author, category, date as switched on. Returns the number of new rows.
    int fill(platform::list_view& list);

    // What fill does short of the list: the titles' second decoding, each row's date text
    // and new mark, and the links; add_rows shows the rows made here.
    void prepare_rows();
    std::size_t prepared_rows() const { return prepared_.size(); }
    // Adds prepared rows first..first+count-1 at the end of the list as one insertion, as
    // fill would have made them; `keep` may change a row's image, or leave the row out by
    // returning false. Returns the number of rows added.
    std::size_t add_rows(platform::list_view& list, std::size_t first, std::size_t count,
                         const std::function<bool(std::intptr_t number, int& image)>& keep);
    // Takes the channel, links and prepared rows another filler loaded; this filler's
    // columns stay.
    void take_loaded(rss2list&& loaded);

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
    struct prepared_row {
        std::string date_text;
        bool is_new = false;
    };
    // The item's row texts: its title decoded a second time (once per document) and its
    // date; also its link entry.
    prepared_row prepare(item_t& item);
    // Adds the row of the current item; true when it is new.
    bool add_row(platform::list_view& list, item_t& item);
    void set_row(platform::list_item& row, std::intptr_t number, const item_t& item,
                 std::string date_text, int image) const;

    std::string encoding_;
    int item_counter_ = 0;
    std::string reference_date_;
    std::map<std::string, int> positions_;
    channel_t channel_;
    std::vector<link_entry> links_;
    std::vector<prepared_row> prepared_;
    // The titles got their second decoding from an earlier fill of this document.
    bool titles_decoded_ = false;
};

} // namespace orvik
