#include "content/language.h"

namespace orvik {
namespace {

// The language part of a locale name ("ru" of "ru_RU.UTF-8@euro") into `language`, lower
// case; empty for the locales that name no language.
void read_language(std::string_view locale, std::string& language) {
    language.clear();
    for (const char c : locale.substr(0, locale.find_first_of("_.@")))
        language += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (language == "c" || language == "posix")
        language.clear();
}

bool catalogued(const std::string& language, const catalogue_check& has_catalogue) {
    if (language == russian_language)
        return true;
    return has_catalogue ? has_catalogue(language) : language == english_language;
}

std::string from_list(std::string_view list, const catalogue_check& has_catalogue) {
    bool named = false;
    std::string language;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        read_language(list.substr(0, colon), language);
        if (!language.empty()) {
            named = true;
            if (catalogued(language, has_catalogue))
                return language;
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return std::string(named ? english_language : russian_language);
}

} // namespace

std::string desktop_language(const environment_reader& environment,
                             const catalogue_check& has_catalogue) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment(name);
        if (value && *value)
            return from_list(value, has_catalogue);
    }
    return std::string(russian_language);
}

std::string chosen_language(std::string_view setting, const environment_reader& environment,
                            const catalogue_check& has_catalogue) {
    const std::string chosen(setting);
    if (!chosen.empty() && catalogued(chosen, has_catalogue))
        return chosen;
    return desktop_language(environment, has_catalogue);
}

} // namespace orvik
