/*
 * Reads a number off the front of raw text: "12px" gives 12.
 */
#include "xml/attribute.h"

#include <cstdlib>

namespace orvik::xml {

long attribute::as_int() const {
    return std::atol(value.c_str());
}

} // namespace orvik::xml
