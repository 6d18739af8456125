#pragma once
// What a worker learns of a downloaded document before it parses it: whether it is whole,
// and how much memory parsing it and making its page will take. Pure and thread-safe.

#include <cstddef>
#include <string_view>

namespace orvik {

// Whether the document's markup is well-formed XML: one root element, every element closed
// in order, comments, CDATA sections, declarations and tags ended, and nothing but blanks
// and those outside the root. Texts and references are not looked at, so a document of
// plain text with unescaped HTML inside its elements passes as long as its tags nest. A
// document cut short always fails.
bool well_formed(std::string_view document);

// An upper bound, in bytes, of what parsing the document and making its page take besides
// the document itself: a share per byte of text and one per tag.
std::size_t parse_memory_estimate(std::string_view document);

} // namespace orvik
