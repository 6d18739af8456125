#pragma once
// The feed links an HTML page declares in its head: <link rel="alternate"> elements of an
// RSS, Atom, RDF or JSON Feed type. Pages are read with the program's own tolerant XML reader.

#include "xml/node.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct feed_link {
    std::string title;
    std::string address;
};

// The links among the direct children of the root's "head", in document order. Names and
// values compare exactly (a capital letter does not match); a missing attribute is empty.
// Only http, https, feed and relative addresses are kept (blanks around them dropped), each
// once: the first link with an address stands for its repeats. Relative ones are resolved
// against the head's <base href>, else `page_address` (where the page came from), else the
// page's canonical link; with none of them a web address they stay as written.
std::vector<feed_link> FindFeedLinks(const orvik::xml::node& root,
                                     std::string_view page_address = {});

// Reads the page (cut short or not) and finds its links, their texts in windows-1251 from
// the page's declared encoding or, without one, the detector's answer.
std::vector<feed_link> find_feed_links_in_page(std::string page,
                                               std::string_view page_address = {});

} // namespace orvik
