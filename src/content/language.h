#pragma once
// The language of the interface by its code: "ru", the program's own Russian, or a language
// with a catalogue ("en", or any a translator added), as the desktop names it or the user
// chose in the options. English stands in for every language without a catalogue.

#include <functional>
#include <string>
#include <string_view>

namespace orvik {

inline constexpr std::string_view russian_language = "ru";
inline constexpr std::string_view english_language = "en";

// Reads one environment variable; null when it is not set.
using environment_reader = std::function<const char*(const char* name)>;
// Whether the program has a catalogue for a language code; without one, only English.
using catalogue_check = std::function<bool(std::string_view code)>;

// The first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and not empty decides:
// Russian where it names Russian ("ru", "ru_RU.UTF-8"), the language where it names one with
// a catalogue, English where it names another, Russian where it names none ("C", "POSIX",
// "C.UTF-8") or nothing is set. LANGUAGE is a list ("de:ru"): its first language with a
// catalogue decides, English when none has.
std::string desktop_language(const environment_reader& environment,
                             const catalogue_check& has_catalogue = {});

// The options' "language" value: "ru" or a code with a catalogue chooses, anything else
// ("" = automatic) follows the desktop.
std::string chosen_language(std::string_view setting, const environment_reader& environment,
                            const catalogue_check& has_catalogue = {});

} // namespace orvik
