#pragma once
// Atom text constructs of type "xhtml" carry their markup as elements rather than as
// escaped text, so the element's own text is empty. These helpers give that markup in the
// escaped form an "html" construct has, which every user of an item description expects.

#include <string>
#include <string_view>

namespace orvik {

namespace xml {
class node;
} // namespace xml

// Whether the element is a text construct of type "xhtml".
bool is_xhtml_construct(xml::node& element);

// The markup inside the construct's wrapping div (the construct's whole content when it
// has no div), escaped as an "html" construct would hold it. `document` is the text the
// tree was built from: the markup is taken from it as written. When the element does not
// point into it (a tree made otherwise), the markup is written back from the tree.
std::string xhtml_content(const xml::node& element, std::string_view document);

} // namespace orvik
