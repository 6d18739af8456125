/*
 * Builds an element from the half-open token range first to last: it reads the start tag, takes a
 * leading text or CDATA section, then finds each child's range and calls itself on it. The return
 * value is false when anything had to be repaired, but the tree is filled in either way. Recursion
 * goes one call deeper per nesting level, so input depth is bounded by the stack.
 */
#pragma once
// A plain, literal tree builder: recursive, with the depth-counting search for every
// element's end. Slow on purpose; the differential test compares the real one with it.

#include "xml/node.h"
#include "xml/text.h"

namespace reference {

inline bool build(orvik::xml::node& element, const orvik::xml::lexer& tokens, size_t first,
                  size_t last) {
    using orvik::xml::tag_kind;
    bool result = true;
    element.clear();
    if (first == last)
        return true;
    if (tokens[first].kind != tag_kind::open)
        return false;
    const auto start_tag = tokens[first].text;
    const auto name_end = start_tag.find_first_of(" /\t\n");
    element.set_name(std::string(start_tag.substr(0, name_end)));
    if (name_end != std::string_view::npos)
        element.parse_attributes(start_tag.substr(name_end + 1));
    // The last token is taken as this element's end tag without a look at its name, and is left
    // out of the content. A range of one token has no content at all.
    size_t i = first + 1;
    size_t end = last;
    if (i < last)
        end = last - 1;
    if (i < end && tokens[i].kind == tag_kind::text) {
        element.set_text(std::string(tokens[i].text));
        element.set_text_kind(orvik::xml::text_kind::plain);
        ++i;
    } else if (i < end && tokens[i].kind == tag_kind::cdata) {
        const auto text = tokens[i].text;
        element.set_text_kind(orvik::xml::text_kind::cdata);
        // Eight characters of "![CDATA[" and two of "]]" are cut off, so "![CDATA[x]]" gives "x".
        // Shorter sections such as "![if x]" give an empty text, which also keeps the subtraction
        // from wrapping.
        element.set_text(text.size() >= 10 ? std::string(text.substr(8, text.size() - 10)) : "");
        ++i;
    }
    while (i < end) {
        const auto token = tokens[i];
        if (token.kind == tag_kind::open) {
            const auto word = orvik::xml::first_word(token.text);
            size_t depth = 0;
            size_t found = end;
            for (size_t k = i + 1; k < end; ++k) {
                const auto other = tokens[k];
                // The word must be followed by a blank, tab or newline or be the whole token, so
                // "item" does not match "items".
                const bool matches =
                    other.text == word ||
                    (other.text.size() > word.size() && other.text.substr(0, word.size()) == word &&
                     (other.text[word.size()] == ' ' || other.text[word.size()] == '\t' ||
                      other.text[word.size()] == '\n'));
                if (!matches)
                    continue;
                if (other.kind == tag_kind::close) {
                    if (depth == 0) {
                        found = k;
                        break;
                    }
                    --depth;
                } else if (other.kind == tag_kind::open) {
                    ++depth;
                }
            }
            // Without an end tag the child gets its start tag alone, and the tokens after it
            // become content of this element.
            size_t child_last = i + 1;
            if (found != end)
                child_last = found + 1;
            else
                result = false;
            auto& child = element.add(orvik::xml::node());
            if (!build(child, tokens, i, child_last))
                result = false;
            i = child_last;
            continue;
        }
        // Text after the content has begun, late CDATA and stray end tags arrive here. The first
        // fills an empty text, later ones become anonymous children.
        if (element.text().empty()) {
            element.set_text(std::string(token.text));
        } else {
            orvik::xml::node anonymous;
            anonymous.set_text(std::string(token.text) + "\n");
            element.add(anonymous);
        }
        result = false;
        ++i;
    }
    return result;
}

} // namespace reference
