#pragma once
// Feed text made safe for the page it is put into: valid in the page's encoding, without
// control characters, with its direction overrides kept to itself, and links that cannot
// leave their attribute nor run a script. Stateless.

#include <string>
#include <string_view>

namespace orvik {

// Drops control characters but tab, line feed and carriage return; in a UTF-8 page also
// those of U+0080-U+009F and replaces every byte of a broken sequence by "?"; in a
// windows-1251 page drops 0x98, which has no character there.
void clean_page_text(std::string& text, std::string_view encoding);

// Keeps the direction embeddings, overrides and isolates of a field (U+202A-U+202E,
// U+2066-U+2069, as UTF-8 in a UTF-8 page or as numeric references in any page) inside
// it: a field that holds any is put between a first-strong isolate and its end, a closing
// without its opening is dropped, and what is left open is closed at the field's end, so
// that nothing around the field is reordered.
void isolate_direction_controls(std::string& text, std::string_view encoding);

// Whether a browser would run or load locally what the address names: the schemes
// "javascript", "vbscript", "data" and "file", in any case, after the leading spaces and
// control characters browsers skip and with the tabs and line breaks they drop.
bool has_unsafe_scheme(std::string_view address);

// A link as an attribute value of a page in `encoding`, quoted or not: "#" for a link of
// those schemes; otherwise without control characters and direction controls, with "&", quotes,
// "<", ">" and "`" as references (the program's own references stay) and spaces as "%20".
std::string page_link(std::string_view link, std::string_view encoding);

// A text as a page shows it, also within a quoted attribute: "<", ">", quotes and an "&"
// that begins no character reference as references; the references it holds stay, for the
// web view to read as the characters they stand for.
std::string page_text(std::string_view text);

// An encoding name as the page's meta tag may declare it: "" unless it is made of
// letters, digits, "-", "_", "." and ":" alone.
std::string page_charset(std::string_view encoding);

} // namespace orvik
