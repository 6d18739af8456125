#include "view/rss2html.h"

#include "content/addresses.h"
#include "content/date_parser.h"
#include "content/html_color.h"
#include "content/text_edit.h"
#include "core/files.h"
#include "view/builtin_template.h"
#include "view/page_entities.h"
#include "view/page_text.h"
#include "xml/node.h"
#include "xml/text.h"

#include <algorithm>
#include <cctype>

namespace orvik {

namespace {

constexpr std::string_view doctype_line = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">";

// Reads a text file the way the templates and style sheets are read: line by line in
// text mode, each line then ending in a line feed.
bool read_lines(const std::string& path, std::string& text) {
    if (!orvik::xml::read_text_file(path, text))
        return false;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return true;
}

// A text field as a page may hold it: valid in the page's encoding, without control
// characters, its direction controls kept to itself.
void clean_text_field(std::string& text, std::string_view encoding) {
    clean_page_text(text, encoding);
    isolate_direction_controls(text, encoding);
}

} // namespace

rss2html::rss2html() {
    item_.set_delimiters("%[", "]%");
    page_.set_delimiters("%[", "]%");
    set_template_text(builtin_template());
}

bool rss2html::set_template_text(const std::string& text) {
    orvik::xml::node root;
    root.parse(text);
    if (root.name() != "feed") {
        item_.set_template(root.to_string("    ", ""));
        return true;
    }
    orvik::xml::node& settings = root.child("settings");
    background_color_ = parse_html_color(settings.attr("bgcolor").value);
    dark_background_color_ = parse_html_color(settings.attr("darkbgcolor").value);
    text_color_ = parse_html_color(settings.attr("textcolor").value);
    orvik::xml::node& heading = root.child("heading");
    const std::string_view head = heading.child("head").text();
    const std::string_view body = heading.child("body").text();
    head_.set_template(std::string(head));
    std::string page;
    page.reserve(doctype_line.size() + head.size() + body.size() + 16);
    page.append(doctype_line).append("\n<html>").append(head).append(body).append("\r</html>\n");
    page_.set_template(std::move(page));
    item_.set_template(std::string(root.child("item").text()));
    return true;
}

bool rss2html::load_template(const std::string& path) {
    std::string text;
    if (!read_lines(path, text))
        return false;
    return set_template_text(text);
}

void rss2html::load_styles(const std::string& path) {
    std::string text;
    if (read_lines(path, text))
        style_text_ += text;
}

// The style sheet goes into the page itself, last in its head so that it wins over the
// template's own rules: the web view lets a page read no other local file, so a linked
// sheet beside the page would never apply.
void rss2html::insert_styles() {
    if (style_text_.empty())
        return;
    std::string sheet = style_text_;
    // The sheet cannot end its own element early.
    for (size_t at = 0; (at = sheet.find("</", at)) != std::string::npos; at += 3)
        sheet.replace(at, 2, "<\\/");
    const std::string element = "<style type=\"text/css\">\n" + sheet + "</style>\n";
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    const std::string_view closing = "</head>";
    const auto head_end = std::search(output_.begin(), output_.end(), closing.begin(),
                                      closing.end(), [&](char a, char b) { return lower(a) == b; });
    if (head_end != output_.end()) {
        output_.insert(static_cast<size_t>(head_end - output_.begin()), element);
        return;
    }
    // A template without a head: the sheet opens the document's body instead.
    const size_t html = output_.find("<html>");
    output_.insert(html == std::string::npos ? 0 : html + 6, element);
}

void rss2html::set_program_dir(const std::string& dir) {
    page_.variable("program_dir") = dir;
    item_.variable("program_dir") = dir;
}

const std::string& rss2html::render_channel(channel_t& channel, item_fields items) {
    encoding_ = channel.encoding;
    decode_header_for_page(channel);
    for (std::string* field : {&channel.title, &channel.description})
        clean_text_field(*field, encoding_);
    item_count_ = 0;
    new_item_count_ = 0;
    set_page_variables(channel);
    render_items(channel, items);
    // Putting the page together copies every item once more: messages come first.
    if (process_messages)
        process_messages();
    page_.render_into(output_);
    insert_styles();
    return output_;
}

void rss2html::set_page_variables(const channel_t& channel) {
    page_.variable("feed_charset") = page_charset(encoding_);
    page_.variable("feed_title") = channel.title;
    page_.variable("feed_style") = "style.css";
    page_.variable("feed_link") = page_link(channel.link, encoding_);
    page_.variable("feed_description") = channel.description;
    page_.variable("feed_image") = page_link(channel.image, encoding_);
    page_.variable("items").clear();
    // The item template sees the page variables of the page being made; "items" would
    // only be the page's own half-built output.
    for (const auto& [name, value] : page_.variables())
        if (name != "items")
            item_.variable(name) = value;
}

void rss2html::render_items(channel_t& channel, item_fields fields) {
    std::string& items = page_.variable("items");
    std::string& counter = item_.variable("counter");
    std::string& pub_date = item_.variable("pubDate");
    // The item's own texts are lent to these variables for its rendering, not copied.
    std::string* const lent[] = {&item_.variable("title"), &item_.variable("link"),
                                 &item_.variable("description"), &item_.variable("author"),
                                 &item_.variable("category")};
    // Read once here rather than once per item.
    const std::optional<date_time> reference = read_date_text(reference_date_);
    item_dates dates;
    size_t expected = 0;
    for (const item_t& item : channel.items)
        expected += item_.template_text().size() + item.description.size() + item.title.size();
    items.reserve(expected);
    for (item_t& item : channel.items) {
        if (process_messages && item_count_ % 256 == 255)
            process_messages();
        ++item_count_;
        counter = std::to_string(item_count_);
        pub_date = item_date_text(item, reference, dates);
        // Decoded one at a time: decoding all items first would hold messages for all of them.
        if (fields == item_fields::as_parsed)
            decode_item_for_page(item, channel.encoding);
        // Links meant for a new window open in the view itself.
        replace_all_from(item.description, "_blank", "_self", 0);
        if (item.author.empty())
            item.author = site_name(item.link);
        for (std::string* field : {&item.title, &item.description, &item.author, &item.category})
            clean_text_field(*field, channel.encoding);
        const bool untitled = item.title.empty();
        if (untitled)
            item.title = "-";
        // The item keeps its link for the caller; the page gets it safe as an attribute.
        std::string link = page_link(item.link, channel.encoding);
        std::string* const item_texts[] = {&item.title, &link, &item.description, &item.author,
                                           &item.category};
        for (size_t i = 0; i < std::size(item_texts); ++i)
            lent[i]->swap(*item_texts[i]);
        item_.render_append(items);
        for (size_t i = 0; i < std::size(item_texts); ++i)
            lent[i]->swap(*item_texts[i]);
        if (untitled)
            item.title.clear();
    }
    count_unreadable_dates(dates, reference);
    if (!channel.items.empty()) {
        const item_t& last = channel.items.back();
        *lent[0] = last.title.empty() ? std::string("-") : last.title;
        *lent[1] = page_link(last.link, channel.encoding);
        *lent[2] = last.description;
        *lent[3] = last.author;
        *lent[4] = last.category;
    }
}

// The date as shown, counting the item as new when it is dated after the reference date; a
// date that cannot be read is noted for count_unreadable_dates.
std::string rss2html::item_date_text(const item_t& item, std::optional<date_time> reference,
                                     item_dates& dates) {
    dates.values.emplace_back();
    if (item.date.empty())
        return std::string();
    const date_parser date(item.date);
    if (date.parsed()) {
        dates.values.back() = date.value();
        if (reference && date.value() > *reference)
            ++new_item_count_;
    } else {
        dates.unreadable.resize(dates.values.size());
        dates.unreadable.back() = true;
    }
    return date.text();
}

// An item whose date cannot be read is as new as the items beside it in the document; with
// none readable it counts as new, rather than never.
void rss2html::count_unreadable_dates(item_dates& dates, std::optional<date_time> reference) {
    if (dates.unreadable.empty() || !reference)
        return;
    place_unreadable_dates(dates.values, dates.unreadable);
    for (size_t i = 0; i < dates.unreadable.size(); ++i)
        if (dates.unreadable[i] && (!dates.values[i] || *dates.values[i] > *reference))
            ++new_item_count_;
}

void rss2html::generate_from_member_channel(const std::string* base) {
    encoding_ = channel_.encoding;
    if (!channel_.is_html) {
        if (base)
            channel_.resolve_links(*base);
        render_channel(channel_);
        return;
    }
    // A web page instead of a feed is shown as it is.
    item_count_ = 1;
    new_item_count_ = 1;
    output_ = channel_.raw_text;
    if (base)
        make_links_absolute(output_, *base);
}

bool rss2html::generate_file(const std::string& document_path, const std::string& page_path,
                             const std::string& base) {
    if (!channel_.parse_file(document_path))
        return false;
    generate_from_member_channel(&base);
    return write_page(page_path);
}

bool rss2html::generate_text(std::string document_text, const std::string& base) {
    channel_.clear();
    channel_.parse_text(std::move(document_text));
    generate_from_member_channel(&base);
    return true;
}

bool rss2html::generate_channel(channel_t channel, const std::string& base) {
    channel_ = std::move(channel);
    generate_from_member_channel(&base);
    return true;
}

const std::string& rss2html::render_text(std::string document_text) {
    channel_.clear();
    channel_.parse_text(std::move(document_text));
    generate_from_member_channel(nullptr);
    return output_;
}

const std::string& rss2html::render_element(orvik::xml::node& root) {
    channel_.clear();
    channel_.parse_element(root);
    if (channel_.encoding.empty())
        channel_.encoding = encoding_;
    generate_from_member_channel(nullptr);
    return output_;
}

std::string rss2html::page_bytes() const {
    std::string bytes = orvik::xml::to_text_mode(output_);
    bytes += "\r\n";
    return bytes;
}

bool rss2html::write_page(const std::string& page_path, durability when) const {
    // The page of a search may be tens of megabytes: it is written a piece at a time, with
    // messages processed between the pieces.
    constexpr size_t piece_size = 1 << 20;
    size_t written = 0;
    bool ended = false;
    const auto next_piece = [&](std::string& piece) {
        if (ended)
            return false;
        if (written > 0 && process_messages)
            process_messages();
        const std::string_view rest = std::string_view(output_).substr(written, piece_size);
        piece = orvik::xml::to_text_mode(rest);
        written += rest.size();
        if (written == output_.size()) {
            piece += "\r\n";
            ended = true;
        }
        return true;
    };
    return replace_file_in_pieces(page_path, next_piece, when);
}

std::string rss2html::head_text() {
    head_.copy_variables_from(page_);
    return head_.render();
}

} // namespace orvik
