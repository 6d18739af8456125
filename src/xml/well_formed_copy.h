#pragma once
// What is left of a damaged document that can be written back as XML.

#include "xml/node.h"

namespace orvik::xml {

// A copy sharing nothing with `original` that keeps only elements and attributes whose
// names are ASCII XML names, and the texts of elements without children that the writer
// can write back: CDATA, or plain text without '<' or '&'. Stray text and the elements
// garbage made are dropped with everything below them.
node well_formed_copy(const node& original);

} // namespace orvik::xml
