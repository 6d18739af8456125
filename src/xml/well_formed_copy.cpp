#include "xml/well_formed_copy.h"

#include <string_view>
#include <utility>
#include <vector>

namespace orvik::xml {

namespace {

bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_xml_name(std::string_view name) {
    if (name.empty() || !is_name_start(name.front()))
        return false;
    for (const char c : name)
        if (!is_name_start(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.' && c != ':')
            return false;
    return true;
}

// Text beside child elements is where the tree builder puts stray text: garbage.
bool is_writable_text(const node& element) {
    if (!element.empty())
        return false;
    return element.text_kind() == text_kind::cdata ||
           element.text().find_first_of("<&") == std::string_view::npos;
}

} // namespace

node well_formed_copy(const node& original) {
    node copy;
    // Depth first with an explicit stack: garbage may nest deeply.
    std::vector<std::pair<const node*, node*>> pending{{&original, &copy}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->set_name(from->name());
        if (is_writable_text(*from)) {
            to->set_text(from->text());
            to->set_text_kind(from->text_kind());
        }
        for (auto a = from->attributes_begin(); a != from->attributes_end(); ++a)
            if (is_xml_name(a->name) && to->find_attribute(a->name) == to->attributes_end())
                to->set_attr(*a); // the first of a name is the one readers see
        for (const node& child : *from)
            if (is_xml_name(child.name()))
                pending.emplace_back(&child, &to->add(node()));
    }
    return copy;
}

} // namespace orvik::xml
