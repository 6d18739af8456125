#include "feeds/feed_list_reader.h"

#include "xml/text.h"

#include <string_view>

namespace orvik {

namespace {

using orvik::xml::tag;
using orvik::xml::tag_kind;

constexpr std::string_view body_name = "body";
constexpr std::string_view outline_name = "outline";

std::string_view element_name(std::string_view start_tag) {
    return start_tag.substr(0, orvik::xml::tag_name_end(start_tag));
}

std::string_view attribute_text(std::string_view start_tag) {
    const size_t end = orvik::xml::tag_name_end(start_tag);
    return end == std::string_view::npos ? std::string_view() : start_tag.substr(end + 1);
}

bool is_text(const tag& token) {
    return token.kind == tag_kind::text || token.kind == tag_kind::cdata;
}

// A copy that owns its texts, so that it does not keep the whole scanned file alive.
orvik::xml::node owning_copy(const orvik::xml::node& original) {
    orvik::xml::node copy;
    std::vector<std::pair<const orvik::xml::node*, orvik::xml::node*>> pending{{&original, &copy}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->set_name(from->name());
        to->set_text(from->text());
        to->set_text_kind(from->text_kind());
        for (auto a = from->attributes_begin(); a != from->attributes_end(); ++a)
            to->attr(a->name).value = a->value;
        for (const orvik::xml::node& child : *from)
            pending.emplace_back(&child, &to->add(orvik::xml::node()));
    }
    return copy;
}

// One past the close tag of the element whose start tag is at `first`, when everything in
// it closes in order and holds no text but right after a start tag; 0 otherwise.
size_t plain_element_end(const orvik::xml::lexer& tokens, size_t first) {
    std::vector<std::string_view> open{orvik::xml::first_word(tokens[first].text)};
    for (size_t index = first + 1; index < tokens.size(); ++index) {
        const tag token = tokens[index];
        if (token.kind == tag_kind::open) {
            open.push_back(orvik::xml::first_word(token.text));
            if (index + 1 < tokens.size() && is_text(tokens[index + 1]))
                ++index;
        } else if (token.kind == tag_kind::close) {
            if (open.back() != orvik::xml::first_word(token.text))
                return 0;
            open.pop_back();
            if (open.empty())
                return index + 1;
        } else {
            return 0;
        }
    }
    return 0;
}

void add_record(std::vector<outline_record>& outlines, std::unique_ptr<feed_t> record) {
    outline_record& added = outlines.emplace_back();
    added.folder = is_folder(*record);
    added.expanded = record->expanded == std::string("true");
    added.record = std::move(record);
}

} // namespace

// The one-pass form of the tree builder: it takes exactly the documents that builder takes
// whole in its own single pass (every element closed in order, the root's close the last
// token, no text but right after a start tag), and reads what it would have built.
list_reading read_feed_list(const orvik::xml::lexer& tokens, orvik::xml::node& document,
                            std::vector<outline_record>& outlines, const secret_store& secrets,
                            std::size_t max_depth) {
    const size_t count = tokens.size();
    if (count == 0 || tokens[0].kind != tag_kind::open)
        return list_reading::not_plain;
    enum class role : unsigned char { root, body, outline, other };
    struct open_element {
        std::string_view word;
        role kind;
        size_t record = 0; // an outline's index in `outlines`
        size_t depth = 0;  // an outline's level below the body
    };
    orvik::xml::node root = orvik::xml::node::from_start_tag(tokens[0].text);
    // Read in place; a document left to the tree takes back what was added.
    const size_t outlines_before = outlines.size();
    const auto undone = [&](list_reading result) {
        outlines.resize(outlines_before);
        return result;
    };
    std::vector<open_element> open{{orvik::xml::first_word(tokens[0].text), role::root}};
    bool body_seen = false;
    size_t index = 1;
    if (index < count - 1 && root.take_text(tokens[index]))
        ++index;
    for (; index < count; ++index) {
        const tag token = tokens[index];
        if (token.kind == tag_kind::close) {
            if (open.back().word != orvik::xml::first_word(token.text))
                return undone(list_reading::not_plain);
            open.pop_back();
            if (open.empty())
                break;
            continue;
        }
        if (token.kind != tag_kind::open)
            return undone(list_reading::not_plain);
        const open_element& parent = open.back();
        const std::string_view name = element_name(token.text);
        open_element element{orvik::xml::first_word(token.text), role::other};
        if (parent.kind == role::root && name != body_name) {
            // The head and anything else beside the body: elements, built as the tree
            // builder builds them.
            const size_t end = plain_element_end(tokens, index);
            if (end == 0)
                return undone(list_reading::not_plain);
            orvik::xml::node built;
            built.build(tokens, index, end);
            root.add(owning_copy(built));
            index = end - 1;
            continue;
        }
        if (parent.kind == role::root) {
            // A second body would be read by nobody but the tree.
            if (body_seen)
                return undone(list_reading::not_plain);
            body_seen = true;
            root.add(orvik::xml::node(body_name));
            element.kind = role::body;
        } else if ((parent.kind == role::body || parent.kind == role::outline) &&
                   name == outline_name) {
            element.kind = role::outline;
            element.depth = parent.kind == role::outline ? parent.depth + 1 : 1;
            if (element.depth > max_depth)
                return undone(list_reading::too_deep);
            if (parent.kind == role::outline)
                ++outlines[parent.record].children;
            auto record = std::make_unique<feed_t>();
            record->read_attributes(attribute_text(token.text), secrets);
            element.record = outlines.size();
            add_record(outlines, std::move(record));
        }
        // Other elements of the body and their content are no part of the list.
        open.push_back(element);
        // An element's own text means nothing in a list.
        if (index + 1 < count && is_text(tokens[index + 1]))
            ++index;
    }
    if (!open.empty() || index != count - 1)
        return undone(list_reading::not_plain);
    document = std::move(root);
    return list_reading::read;
}

// Depth first with an explicit stack: lists from elsewhere may nest very deeply.
void take_outlines(const orvik::xml::node& parent, std::vector<outline_record>& outlines,
                   const secret_store& secrets) {
    struct level {
        orvik::xml::node::const_iterator next, end;
        size_t record; // the index of the outline whose children these are; npos at the top
    };
    std::vector<level> pending{{parent.begin(), parent.end(), std::string::npos}};
    while (!pending.empty()) {
        level& current = pending.back();
        if (current.next == current.end) {
            pending.pop_back();
            continue;
        }
        const orvik::xml::node& outline = *current.next++;
        if (outline.name() != outline_name)
            continue;
        if (current.record != std::string::npos)
            ++outlines[current.record].children;
        add_record(outlines, std::make_unique<feed_t>(outline, secrets));
        if (!outline.empty())
            pending.push_back({outline.begin(), outline.end(), outlines.size() - 1});
    }
}

} // namespace orvik
