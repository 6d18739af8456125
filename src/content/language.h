#pragma once
// The language of the interface: the program's own Russian, or English for every other
// language, as the desktop names it or the user chose in the options.

#include <functional>
#include <string_view>

namespace orvik {

enum class interface_language { russian, english };

// Reads one environment variable; null when it is not set.
using environment_reader = std::function<const char*(const char* name)>;

// The first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and not empty decides:
// Russian where it names Russian ("ru", "ru_RU.UTF-8"), English where it names another
// language, Russian where it names none ("C", "POSIX", "C.UTF-8") or nothing is set.
// LANGUAGE is a list ("de:ru"): its first language that has a catalogue decides, English
// when none has.
interface_language desktop_language(const environment_reader& environment);
// The same from the process's environment.
interface_language desktop_language();

// The options' "language" value: "ru" and "en" choose, anything else ("" = automatic)
// follows the desktop.
interface_language chosen_language(std::string_view setting, const environment_reader& environment);

// "ru" or "en": the catalogue's and the help folder's name.
std::string_view language_code(interface_language language);

} // namespace orvik
