#pragma once
// Find-and-replace helpers for texts of the program.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvik {

// Replaces every occurrence of `search` found from `start` on, continuing after each
// inserted replacement (so a replacement is never searched again). An empty search
// text or a start beyond the end changes nothing.
void replace_all_from(std::string& text, std::string_view search, std::string_view replacement,
                      size_t start = 0);

// Removes `prefix` when the text begins with it.
void strip_prefix(std::string& text, std::string_view prefix);

} // namespace orvik
