#pragma once
// Guessing the encoding of a Russian document that does not declare one, from how
// often each byte value occurs compared with reference distributions of Russian text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

// What detect_charset counted and concluded.
struct charset_statistics {
    // 0 windows-1251, 1 cp866, 2 koi8-r, 3 utf-8, 4 utf-16 (little-endian), 5 unknown.
    unsigned char type = 5;
    bool confident = false; // the best score reached the threshold
    uint32_t total = 0;     // bytes counted
    std::array<uint32_t, 256> counts{};
    std::array<double, 256> frequencies{}; // counts / total

    void reset() { *this = charset_statistics(); }
};

// The encoding name ("windows-1251", "cp866", "koi8-r", "utf-8", "utf-16") when the
// detection is confident, else "". Reads every byte once; stateless.
std::string detect_charset(std::string_view document);
// The same, leaving the counts and the conclusion in `statistics`.
std::string detect_charset(std::string_view document, charset_statistics& statistics);

// The encoding a document is read in, decided once for all its users: the declared name,
// lower-cased, when there is one. Otherwise the detector's "utf-16"; "utf-8" for bytes that
// are UTF-8 and not all ASCII, "" for plain ASCII; and for other bytes "windows-1252" when
// they read as Latin text with accented letters among ASCII ones (looks_latin), else the
// detector's confident answer, else "windows-1251".
std::string document_encoding(std::string_view declared, std::string_view document);

// Whether the bytes above 0x7F of a text that is not UTF-8 sit mostly inside words of
// ASCII letters ("simula\xE7\xF5es"), as accented letters of Latin text do, rather than
// making up whole words of their own, as the letters of a Cyrillic code page do.
bool looks_latin(std::string_view document);

// Whether the text is UTF-8 throughout (ASCII included).
bool is_utf8(std::string_view text);

// The name of a type number of charset_statistics ("" for 5 and above).
std::string_view charset_name(unsigned type);

// How well the counted frequencies match reference table `table` (0-9); 0 for no match.
double charset_score(const charset_statistics& statistics, size_t table);

} // namespace orvik
