/*
 * Appends each element to one string as its name, attributes, CDATA marker, text and children,
 * depth first inside parentheses. Values are not escaped, and empty text is left out, so it looks
 * the same as no text.
 */
#pragma once
// A canonical one-line form of a tree, for comparing trees in tests.

#include "xml/node.h"

#include <string>

inline void dump_tree(const orvik::xml::node& element, std::string& out) {
    out += '(';
    out += element.name();
    for (auto a = element.attributes_begin(); a != element.attributes_end(); ++a)
        out += " @" + a->name + "=[" + a->value + "]";
    if (element.text_kind() == orvik::xml::text_kind::cdata)
        out += " cdata";
    if (!element.text().empty())
        out.append(" {").append(element.text()).append("}");
    for (const auto& child : element)
        dump_tree(child, out);
    out += ')';
}

inline std::string dump_tree(const orvik::xml::node& element) {
    std::string out;
    dump_tree(element, out);
    return out;
}
