#pragma once
// How a tree node is drawn beyond its text and images. Colours are in the window
// system's encoding, 0x00BBGGRR.

#include <cstdint>
#include <optional>

namespace platform {

struct node_look {
    bool bold = false;
    std::optional<std::int32_t> text_color;
    std::optional<std::int32_t> background;
    // Drawn with the selection colours of the system (background and text).
    bool highlight = false;
};

inline constexpr std::int32_t grey_color = 0x808080;
inline constexpr std::int32_t red_color = 0x0000FF;

} // namespace platform
