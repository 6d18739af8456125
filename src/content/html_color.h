#pragma once
// Colour texts of page templates.

#include <cstdint>
#include <string_view>

namespace orvik {

// "#RRGGBB" as red + green * 256 + blue * 65536 (the platform's colour layout); -1 when
// the text is shorter than 7 bytes, lacks the leading "#" or holds a non-hex digit.
// Bytes after the seventh are ignored.
int32_t parse_html_color(std::string_view text);

} // namespace orvik
