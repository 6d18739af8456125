#pragma once
// String and text-file helpers shared by the XML library and its callers.

#include <string>
#include <string_view>

namespace orvik::xml {

inline constexpr std::string_view blanks = " \t\n";

// Removes every character of `characters` from both ends of s.
void trim(std::string& s, std::string_view characters);
std::string trimmed(std::string_view s, std::string_view characters);
std::string_view trimmed_view(std::string_view s, std::string_view characters);

// s up to its first blank, tab or line feed.
inline std::string_view first_word(std::string_view s) {
    // A plain loop: the generic search is several times slower on these short names.
    size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t' && s[end] != '\n')
        ++end;
    return s.substr(0, end);
}

// Where the name of a start tag's text ends: at a blank or '/', else npos.
inline size_t tag_name_end(std::string_view start_tag) {
    for (size_t i = 0; i < start_tag.size(); ++i) {
        const char c = start_tag[i];
        if (c == ' ' || c == '/' || c == '\t' || c == '\n')
            return i;
    }
    return std::string_view::npos;
}

// Reads a file in text mode: CR LF becomes LF and a byte 26 ends the data.
// Leaves `out` untouched and returns false when the file cannot be opened.
bool read_text_file(const std::string& path, std::string& out);
bool read_file(const std::string& path, std::string& out);

// Text mode over bytes read with read_file, for the files the program keeps itself: CR LF
// becomes LF, and a byte 26 ends the data only where nothing but blanks and more such
// bytes follow it. Anywhere else a 26 or a NUL byte is damage, not the end: it becomes a
// blank, the text after it stays, and the result is false.
bool from_text_mode(std::string& data);

// LF becomes CR LF, as text mode stores it.
std::string to_text_mode(std::string_view text);

} // namespace orvik::xml
