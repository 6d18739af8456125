#pragma once
// The sorted tables behind the entity decoders.

#include <span>
#include <string_view>

namespace orvik {

struct named_entity {
    std::string_view name;
    char replacement;
};

struct numeric_entity {
    unsigned code;
    char replacement;
};

// Each table is sorted by its key (names by their bytes) for binary search.
std::span<const named_entity> full_named_entities();
std::span<const numeric_entity> full_numeric_entities();
std::span<const named_entity> markup_named_entities();
std::span<const numeric_entity> markup_numeric_entities();

} // namespace orvik
