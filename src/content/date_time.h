#pragma once
// Date-time values and the program's date text form.
//
// A date-time value counts days since 30 December 1899; the time of day is the
// fraction. The text form is "dd.mm.yyyy hh:mm:ss", with the time left out at midnight.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

using date_time = double;

inline constexpr date_time one_hour = 1.0 / 24;

// The value of a calendar date and time of day; nullopt for an impossible one (month 13,
// 31 February, hour 24, a year outside 1..9999).
std::optional<date_time> make_date_time(int year, int month, int day, int hour, int minute,
                                        int second);

// Whether the value lies between 01.01.0001 00:00:00 and 31.12.9999 23:59:59.
bool is_showable(date_time value);

// The value as "dd.mm.yyyy hh:mm:ss", or "dd.mm.yyyy" when the time is exactly midnight.
// Rounded to the nearest second.
std::string format_date_text(date_time value);

// A moment in the local time zone.
date_time local_date_time(std::chrono::system_clock::time_point moment);
// A moment in the local time zone as "hh:mm:ss".
std::string local_time_of_day_text(std::chrono::system_clock::time_point moment);

// Reads exactly the two shapes `format_date_text` writes; nullopt for anything else.
std::optional<date_time> read_date_text(std::string_view text);

} // namespace orvik
