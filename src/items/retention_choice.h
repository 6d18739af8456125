#pragma once
// A retention rule as the options dialog and the feed dialog offer it: one of a few choices
// and, for two of them, a number typed by the user. Texts are windows-1251.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::items {

// In the order the dialogs list them; a feed may also go by the settings.
enum class retention_choice { as_settings, usual, everything, days, items };

struct retention_fields {
    retention_choice choice = retention_choice::as_settings;
    std::string number; // days or items, for those two choices
};

// The captions of the choices from `first` on, as the dialogs list them.
std::vector<std::string> retention_captions(retention_choice first);
// What a stored rule shows as; "" (or a text that is no rule) is as_settings.
retention_fields fields_of_retention(std::string_view stored);
// The rule to store ("" for as_settings); nothing when the number is needed and is not a
// whole number from 0 to 100000, and `problem` then says so.
std::optional<std::string> retention_of_fields(const retention_fields& fields,
                                               std::string* problem = nullptr);

} // namespace orvik::items
