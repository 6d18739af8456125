/*
 * Converts between a number of days and decimal-comma text by swapping comma and point around
 * to_chars and from_chars, which ignore the locale.
 */
#include "feeds/interval.h"

#include "xml/text.h"

#include <charconv>
#include <cmath>

namespace orvik {

std::string format_interval(double days) {
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, days, std::chars_format::general, 15);
    std::string text(buffer, written.ptr);
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

std::optional<double> read_interval(std::string_view text) {
    std::string number(orvik::xml::trimmed_view(text, " \t\n\r"));
    // from_chars accepts no leading plus sign, so one is taken off first.
    if (!number.empty() && number[0] == '+')
        number.erase(0, 1);
    for (char& c : number)
        if (c == ',')
            c = '.';
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    // For "1,5x" parsing stops at the x, short of the end; "nan" parses without error and is
    // caught by isfinite.
    if (number.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace orvik
