#include "xml/attribute.h"

#include <cstdlib>

namespace orvikxml {

long attribute::as_int() const {
    return std::atol(value.c_str());
}

} // namespace orvikxml
