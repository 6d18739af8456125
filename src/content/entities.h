#pragma once
// Character references in feed text, and escaping of text written into XML.
// Stateless and thread-safe; all texts are windows-1251.

#include <string>
#include <string_view>

namespace orvik {

// Replaces the named and decimal references the program knows (HTML names such as
// "&amp;", "&laquo;", codes such as "&#1040;") by their windows-1251 bytes. Unknown
// names, hexadecimal references and "&" without a later ";" stay as they are; the
// result is not scanned again. An "&" decoded before "#" stays "&#38;" (see
// character_references.h); decoding the result again changes nothing there.
std::string decode_entities(std::string_view text);
// The same for an address, which is never shown: every "&" decoded is a plain "&".
std::string decode_address_entities(std::string_view address);

// The reduced set for text put into HTML pages: punctuation names and the codes of
// ASCII punctuation only, so markup written as references stays markup.
std::string decode_markup_entities(std::string_view text);

// The same two decoders over the text itself, without a copy; a text without "&" is
// left untouched. With `keep_non_ascii`, a reference standing for a byte outside ASCII
// stays as written (for pages whose encoding is not windows-1251).
void decode_entities_in_place(std::string& text);
void decode_markup_entities_in_place(std::string& text, bool keep_non_ascii = false);

// "<", ">", double quote, "&" and apostrophe as references; every other byte as it is.
// The program's own references ("&#252;", and "&#38;" before "#") stay as they are, so
// decode_entities gives the text back.
std::string escape_xml(std::string_view text);

} // namespace orvik
