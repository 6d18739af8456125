/*
 * Rebuilds a tree of outlines from raw text in one forward scan, without needing the text to be
 * well formed. salvage_outlines goes from one '<' to the next, asks tag_end whether a start tag is
 * whole, and keeps a stack of open elements whose top receives the next outline.
 */
#include "feeds/outline_salvage.h"

#include <vector>

namespace orvik {

namespace {

constexpr std::string_view start_tag = "<outline";
constexpr std::string_view end_tag = "</outline";

bool ends_name(std::string_view text, size_t at) {
    // A name that runs into the end of the text counts as cut, so it is no tag.
    if (at >= text.size())
        return false;
    const char c = text[at];
    return c == ' ' || c == '\t' || c == '\n' || c == '/' || c == '>';
}

// Where the start tag beginning at `from` ends: its '>' outside quoted values (a value may
// hold '>'), or npos when a '<' or the end of the text comes first. `stop` is where the
// search ended.
size_t tag_end(std::string_view text, size_t from, size_t& stop) {
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            stop = i;
            return std::string_view::npos;
        }
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            stop = i + 1;
            return i;
        }
    }
    stop = text.size();
    return std::string_view::npos;
}

} // namespace

orvik::xml::node salvage_outlines(std::string_view text) {
    orvik::xml::node body("body");
    // Outlines are added only to the top element, so the elements whose pointers lie below it gain
    // no children meanwhile.
    std::vector<orvik::xml::node*> open{&body};
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        if (text.substr(pos).starts_with(start_tag) && ends_name(text, pos + start_tag.size())) {
            size_t next = pos;
            const size_t end = tag_end(text, pos + start_tag.size(), next);
            if (end != std::string_view::npos) {
                const std::string_view inner = text.substr(pos + 1, end - pos - 1);
                orvik::xml::node& outline =
                    open.back()->add(orvik::xml::node::from_start_tag(inner));
                if (!inner.ends_with('/'))
                    open.push_back(&outline);
            }
            // After a cut tag this is the '<' that cut it, so a whole tag starting there is still
            // read.
            pos = next;
        } else if (text.substr(pos).starts_with(end_tag) && ends_name(text, pos + end_tag.size())) {
            // The body stays at the bottom of the stack: a stray end tag is ignored and back()
            // remains valid.
            if (open.size() > 1)
                open.pop_back();
            pos += end_tag.size();
        } else {
            ++pos;
        }
    }
    return body;
}

} // namespace orvik
