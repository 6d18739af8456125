/*
 * Converts a hex colour text to a number, one two-digit pair per loop pass.
 */
#include "content/html_color.h"

namespace orvik {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int32_t parse_html_color(std::string_view text) {
    if (text.size() < 7 || text[0] != '#')
        return -1;
    int32_t color = 0;
    for (int component = 0; component < 3; ++component) {
        const int high = hex_digit(text[1 + 2 * component]);
        const int low = hex_digit(text[2 + 2 * component]);
        if (high < 0 || low < 0)
            return -1;
        // The first pair lands in the lowest byte: "#FF8000" gives 255 + 128 * 256 = 33023.
        // Results stay within 24 bits, so none equals -1.
        color |= (high * 16 + low) << (8 * component);
    }
    return color;
}

} // namespace orvik
