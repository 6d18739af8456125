#pragma once
// The character of an HTML entity name ("auml" is U+00E4), for every name HTML 4 defines,
// whether windows-1251 has the character or not. Stateless and thread-safe.

#include <optional>
#include <string_view>

namespace orvik {

std::optional<char32_t> html_name_code(std::string_view name);

} // namespace orvik
