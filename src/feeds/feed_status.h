#pragma once
// A download's outcome as a code, from which the feed's status text is made: in the chosen
// language for the window, in Russian for the feed list's lastFailure (which readers of the
// list rely on). The code travels beside the text as lastFailureCode.

#include <string>
#include <string_view>

namespace orvik {

class feed_t;

// The codes; arguments follow a code after '|' ("updated|1234").
namespace status_codes {
inline constexpr std::string_view downloading = "downloading";
inline constexpr std::string_view unchanged = "unchanged";
inline constexpr std::string_view updated = "updated"; // |bytes received
inline constexpr std::string_view load_error = "load_error";
inline constexpr std::string_view no_data = "no_data";
inline constexpr std::string_view bad_data = "bad_data";
inline constexpr std::string_view not_found = "not_found";
inline constexpr std::string_view retry_wait = "retry_wait"; // |the date asked for
} // namespace status_codes

// The code's name, without its arguments.
std::string_view status_code_name(std::string_view code);

// The status text of `code` in the chosen language (windows-1251); empty for a code the
// program does not know (a list from a later version), whose stored text then stands.
std::string status_text(std::string_view code);
// The same in Russian, as the list stores it.
std::string russian_status_text(std::string_view code);

// Sets the feed's status and its code together.
void set_status(feed_t& record, std::string_view code);
// A status the program has no code for (a server's own words): the text alone.
void set_status_text(feed_t& record, std::string text);

} // namespace orvik
