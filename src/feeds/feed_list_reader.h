#pragma once
// Reads a feed list's outlines into records. A well-formed file is read in one pass over
// its tokens: each outline of its body goes straight into a feed record, and only the rest
// (the head, which holds the groups) is built into elements. Any other file is left to the
// element tree and its repairs, whose outlines are then taken the same way.

#include "feeds/feed.h"
#include "xml/lexer.h"
#include "xml/node.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace orvik {

class secret_store;

// One outline of a list in document order, with the number of outlines right below it,
// which follow it (with theirs) at once. The record is made once and handed on to the
// tree's node; null for a node that has none.
struct outline_record {
    bool folder = false;
    bool expanded = false;
    std::size_t children = 0;
    std::unique_ptr<feed_t> record;
};

enum class list_reading {
    read,
    // Outlines nested deeper than the limit: nothing was taken.
    too_deep,
    // Not a document the one pass takes whole (elements not closed in order, stray text, a
    // second body): build the element tree instead.
    not_plain,
};

// Reads the tokens of a whole document: `document` gets the root element with every child
// but the first body, which stays in its place empty; its outlines (and theirs, no deeper
// than `max_depth`) are appended to `outlines`. `document` and `outlines` are left as they
// were unless the result is `read`.
list_reading read_feed_list(const orvik::xml::lexer& tokens, orvik::xml::node& document,
                            std::vector<outline_record>& outlines, const secret_store& secrets,
                            std::size_t max_depth);

// Appends the outlines of the element (and theirs) to `outlines`, as read_feed_list takes
// those of a body.
void take_outlines(const orvik::xml::node& parent, std::vector<outline_record>& outlines,
                   const secret_store& secrets);

} // namespace orvik
