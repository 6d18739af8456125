#pragma once
// The text form of a feed's update interval in days, as the Russian locale writes a
// fractional number: a decimal comma and at most 15 significant digits
// ("1,27083333333333"). Thread-safe; independent of the process locale.

#include <optional>
#include <string>
#include <string_view>

namespace orvik {

std::string format_interval(double days);

// Reads a decimal comma or point, with blanks around; nullopt for anything that is not
// a finite number ("", "abc", "1,5x", "nan").
std::optional<double> read_interval(std::string_view text);

} // namespace orvik
