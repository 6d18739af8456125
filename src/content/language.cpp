#include "content/language.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace orvik {
namespace {

// The language part of a locale name ("ru" of "ru_RU.UTF-8@euro"), lower case; empty for
// the locales that name no language.
std::string language_of(std::string_view locale) {
    const std::size_t end = locale.find_first_of("_.@");
    std::string language(locale.substr(0, end));
    for (char& c : language)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (language == "c" || language == "posix")
        return {};
    return language;
}

std::optional<interface_language> catalogued(const std::string& language) {
    if (language == "ru")
        return interface_language::russian;
    if (language == "en")
        return interface_language::english;
    return std::nullopt;
}

interface_language from_list(std::string_view list) {
    bool named = false;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string language = language_of(list.substr(0, colon));
        if (!language.empty()) {
            named = true;
            if (const auto found = catalogued(language))
                return *found;
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return named ? interface_language::english : interface_language::russian;
}

} // namespace

interface_language desktop_language(const environment_reader& environment) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment(name);
        if (value && *value)
            return from_list(value);
    }
    return interface_language::russian;
}

interface_language desktop_language() {
    return desktop_language([](const char* name) -> const char* { return std::getenv(name); });
}

interface_language chosen_language(std::string_view setting,
                                   const environment_reader& environment) {
    if (setting == "ru")
        return interface_language::russian;
    if (setting == "en")
        return interface_language::english;
    return desktop_language(environment);
}

std::string_view language_code(interface_language language) {
    return language == interface_language::english ? "en" : "ru";
}

} // namespace orvik
