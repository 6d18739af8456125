#pragma once
// The feed tree as nested HTML lists, for the export of the feed list as a page.

#include "xml/node.h"

#include <string_view>

namespace orvik {

// For an "outline": an "li" (type="disk") holding a link to the feed's page (pages
// directory + page_file_name) titled with the outline's title, or for a folder an
// "h2" with the title; child elements follow, each converted, inside a "ul". Any other
// element (the feed list's "body") gives an element without a name holding the "ul".
orvik::xml::node feed_list_outline(const orvik::xml::node& element,
                                   std::string_view pages_directory);

} // namespace orvik
