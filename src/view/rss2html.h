#pragma once
// The page generator: turns a parsed feed into an HTML page through a page template and
// counts the items newer than a reference date. One generator belongs to one thread.

#include "content/channel.h"
#include "content/date_time.h"
#include "core/files.h"
#include "view/replacer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

namespace xml {
class node;
} // namespace xml

// How the item fields of a channel handed to the generator are written.
enum class item_fields {
    as_parsed,        // as the document has them: decoded for the page here
    decoded_for_page, // decoded already (decode_item_for_page), maybe marked since
};

class rss2html {
public:
    // The built-in template, colours -1, counts 0.
    rss2html();

    // Takes a template document: the head, page and item templates and the colours of a
    // "feed" root; any other root becomes the item template as written back. Always true.
    bool set_template_text(const std::string& text);
    // Reads a template file in text mode; false, with the template unchanged, when the
    // file cannot be read.
    bool load_template(const std::string& path);
    // Appends the lines of a style sheet file to the style text; a missing file adds
    // nothing.
    void load_styles(const std::string& path);

    replacer& page_template() { return page_; }
    replacer& item_template() { return item_; }
    replacer& head_template() { return head_; }
    // Sets "program_dir" on the page and the item template.
    void set_program_dir(const std::string& dir);

    // Generates from a channel built by the caller; decodes its fields (the items' unless
    // they are decoded already), fills empty item authors and cleans the text fields for
    // the page (page_text.h) in place. Returns the page text.
    const std::string& render_channel(channel_t& channel,
                                      item_fields items = item_fields::as_parsed);
    // Parses the stored document and writes the page; false, with no page written, when
    // the document cannot be read. `base` is the document's address: a feed's relative links
    // are resolved against it (channel_t::resolve_links), an HTML page's made absolute.
    bool generate_file(const std::string& document_path, const std::string& page_path,
                       const std::string& base);
    // The same from a document in memory; the caller writes the page. Always true.
    bool generate_text(std::string document_text, const std::string& base);
    // The same from a channel parsed by the caller. Always true.
    bool generate_channel(channel_t channel, const std::string& base);
    // As generate_text without link rewriting; returns the page text.
    const std::string& render_text(std::string document_text);
    // Generates from an element tree built by the caller; a channel without an encoding
    // takes the encoding member.
    const std::string& render_element(orvik::xml::node& root);
    // Writes the page text and a line feed in text mode, replacing the file atomically.
    // False when the file could not be written (the old one then stays).
    bool write_page(const std::string& page_path, durability when = durability::flushed) const;
    // The bytes write_page writes: the page text and a line feed, each line feed as CR LF.
    std::string page_bytes() const;
    // The head section filled with the current page variables.
    std::string head_text();

    // Called every few hundred items while a page is made and every megabyte while it is
    // written, so that a window making the page of a search's many items stays
    // responsive; null calls nothing.
    std::function<void()> process_messages;

    const std::string& output() const { return output_; }
    int item_count() const { return item_count_; }
    int new_item_count() const { return new_item_count_; }
    bool no_items() const { return item_count_ == 0; }
    bool has_new_items() const { return new_item_count_ > 0; }

    // Items dated later than this date text count as new.
    const std::string& reference_date() const { return reference_date_; }
    void set_reference_date(std::string date_text) { reference_date_ = std::move(date_text); }
    const std::string& encoding() const { return encoding_; }
    void set_encoding(std::string encoding) { encoding_ = std::move(encoding); }
    const std::string& style_text() const { return style_text_; }
    const channel_t& channel() const { return channel_; }

    // Colours of the template (red + green*256 + blue*65536), -1 when it sets none.
    std::int32_t background_color() const { return background_color_; }
    std::int32_t dark_background_color() const { return dark_background_color_; }
    std::int32_t text_color() const { return text_color_; }

private:
    void generate_from_member_channel(const std::string* base);
    void set_page_variables(const channel_t& channel);
    void render_items(channel_t& channel, item_fields fields);
    // The dates of the items rendered so far, those that could be read.
    struct item_dates {
        std::vector<std::optional<date_time>> values;
        std::vector<bool> unreadable; // by item, as long as the last unreadable one
    };
    std::string item_date_text(const item_t& item, std::optional<date_time> reference,
                               item_dates& dates);
    void count_unreadable_dates(item_dates& dates, std::optional<date_time> reference);
    void insert_styles();

    std::int32_t background_color_ = -1;
    std::int32_t dark_background_color_ = -1;
    std::int32_t text_color_ = -1;
    replacer item_;
    replacer page_;
    replacer head_;
    std::string output_;
    std::string reference_date_;
    int item_count_ = 0;
    int new_item_count_ = 0;
    std::string encoding_;
    std::string style_text_;
    channel_t channel_;
};

} // namespace orvik
