// Reading a feed document into a channel. One reader serves RSS 0.9x, 1.0, 2.0 and
// Atom: it ignores the root's name and version and finds fields by a fixed order of
// element names, each name compared without its namespace prefix (everything up to
// the first colon).

#include "content/addresses.h"
#include "content/channel.h"
#include "content/charset_detector.h"
#include "content/encoding.h"
#include "content/xhtml_content.h"
#include "xml/node.h"
#include "xml/text.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace orvik {

namespace {

using orvik::xml::node;
using item_filter = std::function<bool(const item_preview&)>;

// The short description above the full text, as a small italic quotation.
constexpr std::string_view quote_open = R"(<blockquote><i><font size="-1">)";
constexpr std::string_view quote_close = "</font></i></blockquote><br>";

constexpr std::string_view no_text;

std::string_view local_name(const node& element) {
    const std::string_view name = element.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first child of each wanted name, found in one walk over the children: feeds
// have many items, and a walk per field would dominate the parse.
template <size_t count> class first_children {
public:
    first_children() { found_.fill(nullptr); }
    first_children(node& parent, const std::array<std::string_view, count>& names) {
        found_.fill(nullptr);
        size_t missing = count;
        for (node& child : parent) {
            const auto name = local_name(child);
            for (size_t i = 0; i < count; ++i) {
                if (!found_[i] && names[i] == name) {
                    found_[i] = &child;
                    --missing;
                    break;
                }
            }
            if (missing == 0)
                break;
        }
    }
    node* operator[](size_t index) const { return found_[index]; }
    std::string_view text(size_t index) const {
        return found_[index] ? found_[index]->text() : no_text;
    }

private:
    std::array<node*, count> found_;
};

enum item_field : size_t {
    link_field,
    guid_field,
    pub_date_field,
    issued_field,
    date_field,
    published_field,
    updated_field,
    description_field,
    encoded_field,
    content_field,
    summary_field,
    full_text_field,
    creator_field,
    author_field,
    poster_field,
    category_field,
    title_field,
    id_field,
    item_field_count
};

constexpr std::array<std::string_view, item_field_count> item_field_names{
    "link",    "guid",        "pubDate", "issued",   "date",    "published",
    "updated", "description", "encoded", "content",  "summary", "full-text",
    "creator", "author",      "poster",  "category", "title",   "id"};

using item_children = first_children<item_field_count>;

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

std::string item_link(node& item, const item_children& children) {
    if (!children[link_field])
        return {};
    std::string link(children.text(link_field));
    if (link.empty()) {
        // Atom: the first link that is the entry's own page.
        for (node& child : item) {
            if (local_name(child) != "link")
                continue;
            const auto rel = attribute_value(child, "rel");
            if (rel.empty() || rel == "alternate") {
                link = attribute_value(child, "href");
                break;
            }
        }
    }
    if (link.empty())
        link = children.text(guid_field);
    return link;
}

std::string_view first_existing_text(const item_children& children,
                                     std::initializer_list<item_field> fields) {
    for (const auto field : fields)
        if (children[field])
            return children.text(field);
    return no_text;
}

// The text of an Atom content or summary element; the markup of an xhtml one, made in `own`.
std::string_view construct_text(node& element, std::string_view document, std::string& own) {
    if (!is_xhtml_construct(element))
        return element.text();
    own = xhtml_content(element, document);
    return own;
}

// The item's description: a view of one element's text, or the texts put together in
// `joined` when there are several. `document` is the text the item's tree was built from.
std::string_view item_description(const item_children& children, std::string_view document,
                                  std::string& joined) {
    std::string_view description;
    if (children[description_field]) {
        description = children.text(description_field);
        const std::string_view encoded = children.text(encoded_field);
        if (!encoded.empty()) {
            joined = quoted(description, encoded);
            description = joined;
        }
    } else {
        for (const auto field : {content_field, summary_field, encoded_field}) {
            if (node* element = children[field]) {
                description = field == encoded_field ? element->text()
                                                     : construct_text(*element, document, joined);
                break;
            }
        }
    }
    if (const node* full_text = children[full_text_field]) {
        if (description.empty()) {
            description = full_text->text();
        } else {
            joined = quoted(description, full_text->text());
            description = joined;
        }
    }
    return description;
}

std::string item_author(const item_children& children) {
    if (children[creator_field])
        return std::string(children.text(creator_field));
    if (node* author = children[author_field]) {
        const auto name = orvik::xml::trimmed_view(author->text(), " ");
        if (!name.empty())
            return std::string(name);
        // Atom: the author's name element.
        return std::string(first_children<1>(*author, {"name"}).text(0));
    }
    return std::string(children.text(poster_field));
}

// The fields of an item element that decide whether a search wants it, read without
// copies; the rest is read only for the items that are taken.
class item_fields {
public:
    item_fields(node& element, std::string_view document)
        : children_(element, item_field_names),
          description_(item_description(children_, document, joined_)) {}
    item_fields(const item_fields&) = delete;
    item_fields& operator=(const item_fields&) = delete;

    const item_children& children() const { return children_; }
    std::string_view date() const {
        return first_existing_text(
            children_, {pub_date_field, issued_field, date_field, published_field, updated_field});
    }
    std::string_view title() const {
        const std::string_view title = children_.text(title_field);
        return title.empty() ? std::string_view("...") : title;
    }
    std::string_view description() const { return description_; }
    std::string take_description() {
        if (!joined_.empty() && description_.data() == joined_.data())
            return std::move(joined_);
        return std::string(description_);
    }

private:
    item_children children_;
    std::string joined_;
    std::string_view description_; // may point into joined_
};

// The item's own name for itself, else its link, else a hash of its texts: an item without
// any name is the same item while its title and description stay the same.
std::string item_identity(node& element, const item_children& children, std::string_view link,
                          std::string_view title, std::string_view description) {
    constexpr std::string_view blanks = " \t\r\n";
    for (const auto field : {guid_field, id_field}) {
        const auto text = orvik::xml::trimmed_view(children.text(field), blanks);
        if (!text.empty())
            return std::string(text);
    }
    for (auto attribute = element.attributes_begin(); attribute != element.attributes_end();
         ++attribute) {
        const std::string_view name = attribute->name;
        if (name == "about" || (name.size() > 6 && name.substr(name.size() - 6) == ":about")) {
            const auto text = orvik::xml::trimmed_view(attribute->value, blanks);
            if (!text.empty())
                return std::string(text);
        }
    }
    const auto trimmed_link = orvik::xml::trimmed_view(link, blanks);
    if (!trimmed_link.empty())
        return std::string(trimmed_link);
    // FNV-1a over both texts with a separator between them.
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::string_view text) {
        for (const unsigned char c : text)
            hash = (hash ^ c) * 1099511628211ull;
    };
    mix(title);
    mix(std::string_view("\0", 1));
    mix(description);
    static constexpr char digits[] = "0123456789abcdef";
    std::string id(17, '#');
    for (int i = 16; i >= 1; --i, hash >>= 4)
        id[static_cast<size_t>(i)] = digits[hash & 15];
    return id;
}

item_t read_item(node& element, item_fields& fields) {
    const item_children& children = fields.children();
    item_t item;
    item.link = item_link(element, children);
    item.id = item_identity(element, children, item.link, children.text(title_field),
                            fields.description());
    item.date = fields.date();
    item.description = fields.take_description();
    item.author = item_author(children);
    item.category = children.text(category_field);
    item.title = fields.title();
    return item;
}

bool is_item(const node& element) {
    const auto name = local_name(element);
    return name == "item" || name == "entry";
}

// The first candidate that is not empty, or "".
std::string first_filled(std::initializer_list<std::string_view> candidates) {
    for (const auto candidate : candidates)
        if (!candidate.empty())
            return std::string(candidate);
    return {};
}

// The channel's title, link, description and image: the channel element's own fields
// first, then the Atom forms on the root.
void read_channel_header(channel_t& channel, node& root) {
    enum { channel_child, title_child, link_child, tagline_child, subtitle_child };
    const first_children<5> in_root(root, {"channel", "title", "link", "tagline", "subtitle"});
    enum { title_field, link_field, description_field, image_field };
    first_children<4> in_channel;
    if (node* element = in_root[channel_child])
        in_channel = first_children<4>(*element, {"title", "link", "description", "image"});
    channel.title = first_filled({in_channel.text(title_field), in_root.text(title_child)});
    channel.link = first_filled(
        {in_channel.text(link_field),
         in_root[link_child] ? attribute_value(*in_root[link_child], "href") : std::string_view()});
    const std::string_view subtitle = in_root.text(subtitle_child);
    const std::string root_title(in_root.text(title_child));
    channel.description =
        first_filled({in_channel.text(description_field), in_root.text(tagline_child),
                      subtitle.empty() ? root_title : root_title + " " + std::string(subtitle)});
    channel.image = in_channel[image_field]
                        ? first_children<1>(*in_channel[image_field], {"url"}).text(0)
                        : no_text;
}

// The base an element's xml:base makes of its parent's base.
std::string inner_base(const std::string& outer, node& element) {
    const std::string_view own = attribute_value(element, "xml:base");
    if (own.empty())
        return outer;
    return outer.empty() ? std::string(own) : resolve_address(outer, own);
}

// Feeds write links relative to their xml:base, else to the site the feed names; the
// document's address, the last base, is known only to the callers (channel_t::resolve_links).
void resolve_item_link(item_t& item, const std::string& base) {
    if (!base.empty() && !item.link.empty() && !has_scheme(item.link))
        item.link = resolve_address(base, item.link);
}

// Takes the first max_items item elements, those that `keep` (when given) takes. `document`
// is the text the tree was built from, "" when unknown.
size_t extract_items(channel_t& channel, node& root, const item_filter* keep,
                     std::string_view document) {
    if (channel.read_header)
        read_channel_header(channel, root);
    std::string root_name(local_name(root));
    lower_case(root_name);
    if (root_name == "html") {
        channel.is_html = true;
        return channel.items.size();
    }
    size_t left_out = 0;
    const auto take = [&](node& element, const std::string& base) {
        if (channel.items.size() + left_out >= channel_t::max_items)
            return;
        item_fields fields(element, document);
        if (keep && !(*keep)({fields.date(), fields.title(), fields.description()})) {
            ++left_out;
            return;
        }
        channel.items.push_back(read_item(element, fields));
        item_t& item = channel.items.back();
        item.base = inner_base(base, element);
        resolve_item_link(item, item.base);
    };
    const std::string feed_link =
        channel.link.empty() || has_scheme(channel.link) ? channel.link : std::string();
    const std::string root_base = inner_base(feed_link, root);
    for (node& child : root) {
        const auto name = local_name(child);
        if (name == "channel" || name == "news") {
            const std::string channel_base = inner_base(root_base, child);
            for (node& grandchild : child)
                if (is_item(grandchild))
                    take(grandchild, channel_base);
        } else if (name == "item" || name == "entry") {
            take(child, root_base);
        }
    }
    return channel.items.size();
}

size_t parse_tokens(channel_t& channel, const orvik::xml::lexer& tokens, const item_filter* keep) {
    channel.encoding = document_encoding(tokens.encoding(), tokens.buffer());
    node root;
    root.build(tokens);
    extract_items(channel, root, keep, tokens.buffer());
    if (channel.is_html)
        channel.raw_text = tokens.buffer();
    return channel.items.size();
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
    if (!orvik::xml::read_text_file(path, text))
        return false;
    parse_text(std::move(text));
    return true;
}

bool channel_t::parse_file(const std::string& path, const item_filter& keep) {
    clear();
    std::string text;
    if (!orvik::xml::read_text_file(path, text))
        return false;
    orvik::xml::lexer tokens;
    tokens.read_text(std::move(text));
    parse_tokens(*this, tokens, &keep);
    return true;
}

size_t channel_t::parse_text(std::string text) {
    orvik::xml::lexer tokens;
    // A scan that stops early (a document cut short) still gives the tokens before.
    tokens.read_text(std::move(text));
    return parse(tokens);
}

size_t channel_t::parse(const orvik::xml::lexer& tokens) {
    return parse_tokens(*this, tokens, nullptr);
}

size_t channel_t::parse_element(node& root) {
    return extract(root);
}

size_t channel_t::extract(node& root) {
    return extract_items(*this, root, nullptr, {});
}

void channel_t::resolve_links(std::string_view document_address) {
    const auto resolve = [&](std::string& link) {
        if (!link.empty() && !has_scheme(link))
            link = resolve_address(document_address, link);
    };
    resolve(link);
    resolve(image);
    for (item_t& item : items) {
        resolve(item.link);
        if (item.base.empty())
            item.base = document_address;
        else
            resolve(item.base);
    }
}

void channel_t::add_item_element(node& element) {
    if (items.size() < max_items) {
        item_fields fields(element, {});
        items.push_back(read_item(element, fields));
    }
}

} // namespace orvik
