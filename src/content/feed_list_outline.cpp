/*
 * Turns a feed list tree into nested HTML lists. An outline with a feed address becomes an item
 * linking to its page, an outline without one becomes an item with a heading, and other elements
 * become default nodes. Children are placed in a "ul" under their converted parent.
 */
#include "content/feed_list_outline.h"

#include "content/file_names.h"

#include <vector>

namespace orvik {

namespace {

std::string attribute_value(const orvik::xml::node& element, std::string_view name) {
    const auto found = element.find_attribute(name);
    return found == element.attributes_end() ? std::string() : found->value;
}

orvik::xml::node list_item(const orvik::xml::node& outline, std::string_view pages_directory) {
    orvik::xml::node item("li");
    item.set_attr({"type", "disk"});
    const std::string title = attribute_value(outline, "title");
    const std::string feed_url = attribute_value(outline, "xmlUrl");
    // A missing xmlUrl and an empty one look the same here, and both give a heading.
    if (!feed_url.empty()) {
        orvik::xml::node link("a");
        // The directory is put in front as it stands, so it must bring its own trailing separator.
        link.set_attr({"href", std::string(pages_directory) + page_file_name(outline)});
        link.set_text(title);
        item.add(link);
    } else {
        orvik::xml::node heading("h2");
        heading.set_text(title);
        item.add(heading);
    }
    return item;
}

// The element an element of the feed list becomes, without its children.
orvik::xml::node converted(const orvik::xml::node& element, std::string_view pages_directory) {
    return element.name() == "outline" ? list_item(element, pages_directory) : orvik::xml::node();
}

} // namespace

orvik::xml::node feed_list_outline(const orvik::xml::node& element,
                                   std::string_view pages_directory) {
    orvik::xml::node result = converted(element, pages_directory);
    // Depth-first with a stack of our own: an imported feed list may nest very deeply.
    struct level {
        orvik::xml::node::const_iterator next, end;
        // Used only while this element's subtree is being filled, which ends before its next
        // sibling is added.
        orvik::xml::node* target;
    };
    std::vector<level> stack{{element.begin(), element.end(), &result}};
    while (!stack.empty()) {
        level& top = stack.back();
        if (top.next == top.end) {
            stack.pop_back();
            continue;
        }
        // Advances before the push_back below, which may move the stack's storage and leave `top`
        // dangling.
        const orvik::xml::node& child = *top.next++;
        orvik::xml::node& added = top.target->child("ul").add(converted(child, pages_directory));
        stack.push_back({child.begin(), child.end(), &added});
    }
    return result;
}

} // namespace orvik
