#pragma once
// Reading what is left of a damaged feed list, without the tree builder: garbage, a cut
// end or one broken tag must not cost the outlines that are still whole.

#include "xml/node.h"

#include <string_view>

namespace orvik {

// A "body" element with the outlines of `text`: every "<outline" start tag that ends with
// its own '>', nested as the "</outline>" tags say. A tag cut by a '<' or by the end of
// the text is left out, since its values may be cut too; outlines still open at the end
// are closed there. Everything else in the text is skipped.
orvik::xml::node salvage_outlines(std::string_view text);

} // namespace orvik
