#pragma once
// The program keeps a character windows-1251 lacks as its decimal reference ("&#252;",
// made by utf8_to_ansi), in the way XML and HTML would read it. Text where a feed itself
// wrote those six characters keeps its "&" as "&#38;" ("&#38;#252;"), so the two never
// mix: only the references of the first kind become characters when text leaves for
// Unicode. Stateless and thread-safe.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

struct character_reference {
    char32_t code;
    size_t length; // of the reference in the text
};

// The reference at the start of `text` when it is one the conversion makes: "&#", decimal
// digits without a leading zero, ";", standing for a character windows-1251 lacks.
std::optional<character_reference> read_character_reference(std::string_view text);

// True when `text` starts with an "&" the text itself has before "#", kept as "&#38;#".
bool starts_with_kept_ampersand(std::string_view text);

// The program's text in UTF-8, for a widget or a tool's output: the references the
// conversion made become their characters, and a kept "&" becomes "&" again.
std::string text_to_utf8(std::string_view text);

// Text from a widget (or any UTF-8 text meant as is) in the program's form: an "&"
// before "#" is kept as "&#38;", then utf8_to_ansi. The inverse of text_to_utf8.
std::string text_from_utf8(std::string_view utf8);

// XML or HTML in UTF-8: the references the conversion made become their characters,
// which means the same to any reader; "&#38;" stays, as markup's own reference.
std::string markup_to_utf8(std::string_view markup);

} // namespace orvik
