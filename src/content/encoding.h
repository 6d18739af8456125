#pragma once
// Conversion of text between the program's windows-1251 and the encodings feeds
// arrive in, and table lower-casing. All functions are stateless and thread-safe.

#include <string>
#include <string_view>

namespace orvik {

// Decodes UTF-8 and encodes windows-1251. A character windows-1251 lacks becomes its
// decimal reference ("&#252;"), so nothing is lost and XML or HTML read it as that
// character; each bad UTF-8 sequence (cut, overlong, surrogate, lone continuation byte)
// becomes "?". Text typed by a user goes through text_from_utf8 instead.
std::string utf8_to_ansi(std::string_view utf8);
// The same into `out`, which is replaced and keeps its room (for loops over many texts).
void utf8_to_ansi(std::string_view utf8, std::string& out);

// Windows-1251 to UTF-8 byte for byte; every byte has a character (0x98, unassigned,
// gives U+0098) and references stay as written (text_to_utf8 decodes them).
std::string ansi_to_utf8(std::string_view ansi_text);

// Whether windows-1251 has a byte for the character.
bool windows_1251_has(char32_t code);
// Appends the UTF-8 form of a code point (at most U+10FFFF).
void append_utf8_character(std::string& out, char32_t code);

// Converts in place: "" or "utf-8" from UTF-8, "koi8-r" from KOI8-R, "windows-1252" and
// its Latin-1 names from windows-1252 (characters windows-1251 lacks as references, as
// utf8_to_ansi makes them); any other encoding name leaves the text unchanged. Names are
// compared exactly (lower case).
void convert_to_ansi(std::string& text, std::string_view encoding);
// Whether convert_to_ansi changes text of this encoding.
bool converts_to_ansi(std::string_view encoding);

// Windows-1252 to windows-1251; the five bytes windows-1252 leaves unassigned stand for the
// control characters of the same value, as browsers read them.
std::string latin_to_ansi(std::string_view latin);

// KOI8-R to windows-1251 through a table, byte for byte (line drawing becomes ASCII).
void koi8r_to_1251(std::string& text);
// The same for a zero-terminated buffer; a null pointer is left alone.
void koi8r_to_1251(char* text);

// Lower-cases A-Z, А-Я and Ё in place; every other byte stays as it is.
void lower_case(std::string& text);
// The lower-case form of one windows-1251 byte.
char lower_case(char byte);

} // namespace orvik
