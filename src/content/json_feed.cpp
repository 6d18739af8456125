#include "content/json_feed.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>

namespace orvik {

namespace {

using json = nlohmann::json;

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

std::string_view without_bom(std::string_view text) {
    if (text.starts_with(utf8_bom))
        text.remove_prefix(utf8_bom.size());
    return text;
}

struct too_deep {};

// The members read; any other is skipped as it is read, with all it holds.
bool is_read(std::string_view key, bool in_item) {
    static constexpr std::string_view feed_keys[] = {
        "version", "title", "home_page_url", "description", "icon", "favicon", "items"};
    static constexpr std::string_view item_keys[] = {
        "id",           "url",     "external_url",   "title",         "content_html",
        "content_text", "summary", "date_published", "date_modified", "authors",
        "author",       "tags",    "attachments"};
    for (const std::string_view known : in_item ? std::span<const std::string_view>(item_keys)
                                                : std::span<const std::string_view>(feed_keys))
        if (key == known)
            return true;
    return false;
}

bool is_json_feed_version(const json& document) {
    const auto version = document.find("version");
    if (version == document.end() || !version->is_string())
        return false;
    const auto& text = version->get_ref<const std::string&>();
    return text.starts_with("https://jsonfeed.org/version/1") ||
           text.starts_with("http://jsonfeed.org/version/1");
}

std::string string_of(const json& object, const char* name) {
    if (!object.is_object())
        return {};
    const auto found = object.find(name);
    if (found == object.end())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    // Some feeds number their items.
    if (found->is_number_integer() || found->is_number_unsigned())
        return found->dump();
    return {};
}

// Plain text as an XML feed writes it, so that decoding the channel's entities gives it back.
std::string escaped(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

std::string trimmed(std::string text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Version 1.1's "authors", else version 1's "author": the names, joined.
std::string authors_of(const json& item) {
    std::string names;
    const auto add = [&names](const json& author) {
        const std::string name = escaped(string_of(author, "name"));
        if (name.empty())
            return;
        if (!names.empty())
            names += ", ";
        names += name;
    };
    if (const auto list = item.find("authors"); list != item.end() && list->is_array())
        for (const json& author : *list)
            add(author);
    if (names.empty())
        if (const auto author = item.find("author"); author != item.end())
            add(*author);
    return names;
}

std::string tags_of(const json& item) {
    std::string tags;
    const auto list = item.find("tags");
    if (list == item.end() || !list->is_array())
        return tags;
    for (const json& tag : *list) {
        if (!tag.is_string())
            continue;
        if (!tags.empty())
            tags += ", ";
        tags += escaped(tag.get_ref<const std::string&>());
    }
    return tags;
}

// Attachments have no place of their own in an item: they become links below its text.
std::string attachments_of(const json& item) {
    std::string html;
    const auto list = item.find("attachments");
    if (list == item.end() || !list->is_array())
        return html;
    for (const json& attachment : *list) {
        const std::string url = string_of(attachment, "url");
        if (url.empty())
            continue;
        const std::string title = string_of(attachment, "title");
        const std::string type = string_of(attachment, "mime_type");
        html +=
            "<p><a href=\"" + escaped(url) + "\">" + escaped(title.empty() ? url : title) + "</a>";
        if (!type.empty())
            html += " (" + escaped(type) + ")";
        html += "</p>";
    }
    return html;
}

// The item's HTML, escaped once more as an RSS description holds it: decoding the channel's
// entities gives the HTML back. Plain texts become HTML first; the summary stands above the
// full text as the XML reader puts it.
std::string description_of(const json& item) {
    std::string html = string_of(item, "content_html");
    if (html.empty())
        html = escaped(string_of(item, "content_text"));
    if (const std::string summary = escaped(string_of(item, "summary")); !summary.empty())
        html = html.empty() ? summary
                            : R"(<blockquote><i><font size="-1">)" + summary +
                                  "</font></i></blockquote><br>" + html;
    return escaped(html + attachments_of(item));
}

item_t item_of(const json& entry) {
    item_t item;
    item.link = string_of(entry, "url");
    if (item.link.empty())
        item.link = string_of(entry, "external_url");
    item.title = escaped(string_of(entry, "title"));
    if (item.title.empty())
        item.title = "...";
    item.description = description_of(entry);
    item.date = string_of(entry, "date_published");
    if (item.date.empty())
        item.date = string_of(entry, "date_modified");
    item.author = authors_of(entry);
    item.category = tags_of(entry);
    item.id = trimmed(string_of(entry, "id"));
    if (item.id.empty())
        item.id = trimmed(item.link);
    if (item.id.empty())
        item.id = hashed_item_identity(item.title, item.description);
    return item;
}

} // namespace

bool is_json_document(std::string_view text) {
    text = without_bom(text);
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

bool parse_json_feed(std::string_view text, channel_t& channel,
                     const std::function<bool(const item_preview&)>* keep) {
    // Members not read and items past the first max_items are dropped as they are read, and
    // a nesting past the limit stops the reader there, so a hostile document costs little
    // more than its size.
    std::string root_key;
    size_t items_read = 0;
    const json::parser_callback_t bounds = [&](int depth, json::parse_event_t event, json& parsed) {
        if ((event == json::parse_event_t::object_start ||
             event == json::parse_event_t::array_start) &&
            depth > json_feed_max_depth)
            throw too_deep{};
        if (event == json::parse_event_t::key && (depth == 1 || depth == 3)) {
            const std::string key = parsed.is_string() ? parsed.get<std::string>() : std::string();
            if (depth == 1)
                root_key = key;
            return is_read(key, depth == 3 && root_key == "items");
        }
        if (event == json::parse_event_t::object_end && depth == 2 && root_key == "items")
            return ++items_read <= channel_t::max_items;
        return true;
    };
    json document;
    try {
        document = json::parse(without_bom(text), bounds, false);
    } catch (const too_deep&) {
        return false;
    }
    if (document.is_discarded() || !document.is_object() || !is_json_feed_version(document))
        return false;
    channel.encoding = "utf-8";
    if (channel.read_header) {
        channel.title = escaped(string_of(document, "title"));
        channel.description = escaped(string_of(document, "description"));
        channel.link = string_of(document, "home_page_url");
        channel.image = string_of(document, "icon");
        if (channel.image.empty())
            channel.image = string_of(document, "favicon");
    }
    const auto items = document.find("items");
    if (items == document.end() || !items->is_array())
        return true;
    size_t left_out = 0;
    for (const json& entry : *items) {
        if (channel.items.size() + left_out >= channel_t::max_items)
            break;
        if (!entry.is_object())
            continue;
        item_t item = item_of(entry);
        if (keep && !(*keep)({item.date, item.title, item.description})) {
            ++left_out;
            continue;
        }
        channel.items.push_back(std::move(item));
    }
    return true;
}

} // namespace orvik
