#pragma once
// What a worker learns of a downloaded document before it parses it: whether it is whole,
// and how much memory parsing it and making its page will take. Pure and thread-safe.

#include <cstddef>
#include <string_view>

namespace orvik {

// How the document's markup reads as XML. Texts and references are not looked at, so a
// document with unescaped HTML inside its elements is well-formed as long as its tags nest.
enum class markup_state {
    // One root element, every element closed in order, comments, CDATA sections,
    // declarations and tags ended, and nothing but blanks and those outside the root.
    well_formed,
    // Nothing wrong until the end, but the end comes before the root's end: what a
    // well-formed document cut short looks like.
    cut_short,
    // Something wrong before the end (tags out of order, a second root, text outside it).
    broken,
};
markup_state check_markup(std::string_view document);

// An upper bound, in bytes, of what parsing the document and making its page take besides
// the document itself: a share per byte of text and one per tag.
std::size_t parse_memory_estimate(std::string_view document);

} // namespace orvik
