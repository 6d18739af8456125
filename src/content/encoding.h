#pragma once
// Conversion of text between the program's windows-1251 and the encodings feeds
// arrive in, and table lower-casing. All functions are stateless and thread-safe.

#include <string>
#include <string_view>

namespace orvik {

// Decodes UTF-8 and encodes windows-1251. A character windows-1251 lacks becomes "?",
// and so does each bad UTF-8 sequence (cut, overlong, surrogate, lone continuation byte).
std::string utf8_to_ansi(std::string_view utf8);

// Windows-1251 to UTF-8; every byte has a character (0x98, unassigned, gives U+0098).
std::string ansi_to_utf8(std::string_view ansi_text);

// Converts in place: "" or "utf-8" from UTF-8, "koi8-r" from KOI8-R; any other
// encoding name leaves the text unchanged. Names are compared exactly (lower case).
void convert_to_ansi(std::string& text, std::string_view encoding);

// KOI8-R to windows-1251 through a table, byte for byte (line drawing becomes ASCII).
void koi8r_to_1251(std::string& text);
// The same for a zero-terminated buffer; a null pointer is left alone.
void koi8r_to_1251(char* text);

// Lower-cases A-Z, А-Я and Ё in place; every other byte stays as it is.
void lower_case(std::string& text);
// The lower-case form of one windows-1251 byte.
char lower_case(char byte);

} // namespace orvik
