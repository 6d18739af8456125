// Reading a feed document into a channel. One reader serves RSS 0.9x, 1.0, 2.0 and
// Atom: it ignores the root's name and version and finds fields by a fixed order of
// element names after the namespace prefixes are gone.

#include "content/channel.h"
#include "content/charset_detector.h"
#include "content/encoding.h"
#include "xml/node.h"
#include "xml/text.h"

#include <array>
#include <initializer_list>

namespace {

using orvikxml::node;

// The short description above the full text, as a small italic quotation.
constexpr std::string_view quote_open = R"(<blockquote><i><font size="-1">)";
constexpr std::string_view quote_close = "</font></i></blockquote><br>";

const std::string no_text;

node* first_child(node& parent, std::string_view name) {
    const auto found = parent.find(name);
    return found == parent.end() ? nullptr : &*found;
}

// The text of the first child of that name, or "" when there is none.
const std::string& child_text(node& parent, std::string_view name) {
    const node* child = first_child(parent, name);
    return child ? child->text() : no_text;
}

// The text of the first existing child among the names, even when it is empty.
const std::string& first_existing_text(node& parent,
                                       std::initializer_list<std::string_view> names) {
    for (const auto name : names)
        if (const node* child = first_child(parent, name))
            return child->text();
    return no_text;
}

std::string_view attribute_value(node& element, std::string_view name) {
    const auto found = element.find_attribute(name);
    return found == element.attributes_end() ? std::string_view() : std::string_view(found->value);
}

std::string quoted(std::string_view summary, std::string_view full_text) {
    std::string result;
    result.reserve(quote_open.size() + summary.size() + quote_close.size() + full_text.size());
    result.append(quote_open).append(summary).append(quote_close).append(full_text);
    return result;
}

std::string item_link(node& item) {
    node* first_link = first_child(item, "link");
    if (!first_link)
        return {};
    std::string link = first_link->text();
    if (link.empty()) {
        // Atom: the first link that is the entry's own page.
        for (auto it = item.find("link"); it != item.end(); it = item.find_next("link", it)) {
            const auto rel = attribute_value(*it, "rel");
            if (rel.empty() || rel == "alternate") {
                link = attribute_value(*it, "href");
                break;
            }
        }
    }
    if (link.empty())
        link = child_text(item, "guid");
    return link;
}

std::string item_description(node& item) {
    std::string description;
    if (node* summary = first_child(item, "description")) {
        description = summary->text();
        const std::string& encoded = child_text(item, "encoded");
        if (!encoded.empty())
            description = quoted(description, encoded);
    } else {
        description = first_existing_text(item, {"content", "summary", "encoded"});
    }
    if (node* full_text = first_child(item, "full-text")) {
        if (description.empty())
            description = full_text->text();
        else
            description = quoted(description, full_text->text());
    }
    return description;
}

std::string item_author(node& item) {
    if (node* creator = first_child(item, "creator"))
        return creator->text();
    if (node* author = first_child(item, "author")) {
        orvikxml::trim(author->text(), " ");
        if (!author->text().empty())
            return author->text();
        return child_text(*author, "name");
    }
    return child_text(item, "poster");
}

item_t read_item(node& element) {
    item_t item;
    item.link = item_link(element);
    item.date = first_existing_text(element, {"pubDate", "issued", "date", "published", "updated"});
    item.description = item_description(element);
    item.author = item_author(element);
    item.category = child_text(element, "category");
    item.title = child_text(element, "title");
    if (item.title.empty())
        item.title = "...";
    return item;
}

bool is_item(const node& element) {
    return element.name() == "item" || element.name() == "entry";
}

// The first candidate that is not empty, or "".
std::string first_filled(std::initializer_list<std::string> candidates) {
    for (const auto& candidate : candidates)
        if (!candidate.empty())
            return candidate;
    return {};
}

} // namespace

void channel_t::clear() {
    is_html = false;
    raw_text.clear();
    items.clear();
    encoding.clear();
    title.clear();
    description.clear();
    link.clear();
    image.clear();
}

bool channel_t::parse_file(const std::string& path) {
    clear();
    std::string text;
    if (!orvikxml::read_text_file(path, text))
        return false;
    parse_text(std::move(text));
    return true;
}

size_t channel_t::parse_text(std::string text) {
    orvikxml::lexer tokens;
    // A scan that stops early (a document cut short) still gives the tokens before.
    tokens.read_text(std::move(text));
    return parse(tokens);
}

size_t channel_t::parse(const orvikxml::lexer& tokens) {
    encoding = tokens.encoding();
    if (encoding.empty())
        encoding = detect_charset(tokens.buffer());
    lower_case(encoding);
    node root;
    root.build(tokens);
    extract(root);
    if (is_html)
        raw_text = tokens.buffer();
    return items.size();
}

size_t channel_t::parse_element(node& root) {
    return extract(root);
}

size_t channel_t::extract(node& root) {
    root.strip_prefixes();
    if (read_header) {
        node* channel = first_child(root, "channel");
        node* image_element = channel ? first_child(*channel, "image") : nullptr;
        title = first_filled(
            {channel ? child_text(*channel, "title") : no_text, child_text(root, "title")});
        node* root_link = first_child(root, "link");
        link =
            first_filled({channel ? child_text(*channel, "link") : no_text,
                          root_link ? std::string(attribute_value(*root_link, "href")) : no_text});
        const std::string& subtitle = child_text(root, "subtitle");
        description = first_filled({channel ? child_text(*channel, "description") : no_text,
                                    child_text(root, "tagline"),
                                    subtitle.empty() ? child_text(root, "title")
                                                     : child_text(root, "title") + " " + subtitle});
        image = image_element ? child_text(*image_element, "url") : no_text;
    }
    std::string root_name = root.name();
    lower_case(root_name);
    if (root_name == "html") {
        is_html = true;
        return items.size();
    }
    for (node& child : root) {
        if (child.name() == "channel" || child.name() == "news") {
            for (node& grandchild : child)
                if (is_item(grandchild))
                    items.push_back(read_item(grandchild));
        } else if (is_item(child)) {
            items.push_back(read_item(child));
        }
    }
    return items.size();
}
