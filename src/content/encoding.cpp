/*
 * Converts text between encodings with windows-1251 as the common target: UTF-8, windows-1252 and
 * KOI8-R are read into it, and it can be written back as UTF-8. The lookup tables are built at
 * compile time, and those from Unicode to bytes are derived from character_of, so the two
 * directions agree. Decoded characters go through append_ansi, or a shortcut for Cyrillic, and
 * those without a windows-1251 byte become decimal references such as "&#233;". KOI8-R and
 * lower-casing are plain byte-for-byte lookups that keep the length.
 */
#include "content/encoding.h"

#include "content/ansi.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace orvik {

namespace {

using byte_table = std::array<unsigned char, 256>;

// Characters of windows-1251 bytes 80-FF; C0-FF are U+0410-U+044F.
constexpr std::array<char16_t, 64> upper_half_characters = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

constexpr char16_t character_of(unsigned char byte) {
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return char16_t(0x0410 + (byte - 0xC0));
    // Byte 98 has no character in the code page and stands for U+0098 here, so every byte survives
    // a trip to UTF-8 and back.
    return upper_half_characters[byte - 0x80];
}

// Windows-1251 bytes of U+0400-U+04FF, 0 where the code page has none.
constexpr byte_table make_cyrillic_bytes() {
    // Inverts character_of for one block, indexed by the low byte of the code point: U+0416 is at
    // 0x16 and holds C6. Zero can mean "none" because byte 0 is not a Cyrillic letter.
    byte_table table{};
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        const char16_t c = character_of(static_cast<unsigned char>(byte));
        if (c >= 0x0400 && c < 0x0500)
            table[c - 0x0400] = static_cast<unsigned char>(byte);
    }
    return table;
}
constexpr byte_table cyrillic_bytes = make_cyrillic_bytes();

// The other characters of 80-BF, for the rare code points outside U+0400-U+04FF.
struct other_character {
    char32_t code;
    unsigned char byte;
};
// The 64 bytes 80-BF less the 30 that fall in U+0400-U+04FF. If a table change adds to these
// characters, a count left too small makes the fill below run past the array, which fails to
// compile.
constexpr size_t other_character_count = 34;
constexpr std::array<other_character, other_character_count> make_other_characters() {
    std::array<other_character, other_character_count> list{};
    size_t n = 0;
    for (unsigned byte = 0x80; byte < 0xC0; ++byte) {
        const char16_t c = character_of(static_cast<unsigned char>(byte));
        if (c < 0x0400 || c >= 0x0500)
            list[n++] = {c, static_cast<unsigned char>(byte)};
    }
    return list;
}
constexpr auto other_characters = make_other_characters();

// The byte of the character, or 0 where windows-1251 has none (U+0000 is byte 0 too,
// which the callers treat apart).
unsigned char ansi_byte_of(char32_t code) {
    if (code < 0x80)
        return static_cast<unsigned char>(code);
    if (code >= 0x0400 && code < 0x0500)
        return cyrillic_bytes[code - 0x0400];
    // A linear search is enough for so short a list, since ASCII and Cyrillic have been answered
    // above.
    for (const other_character& c : other_characters)
        if (c.code == code)
            return c.byte;
    return 0;
}

// The reference is decimal and pure ASCII, so it fits in windows-1251 text: U+4E2D becomes
// "&#20013;".
void append_reference(std::string& out, char32_t code) {
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(code));
    out += ';';
}

// A decoded character in windows-1251: its byte, its reference, or "?" for a bad sequence.
void append_ansi(std::string& out, char32_t code) {
    // decode_sequence reports a bad sequence as U+FFFD, so a genuine U+FFFD in the text also comes
    // out as "?".
    if (code == 0xFFFD) {
        out += '?';
        return;
    }
    const unsigned char byte = ansi_byte_of(code);
    // Byte 0 also means "no byte", so without the second test U+0000 would be written as "&#0;".
    if (byte || code == 0)
        out += static_cast<char>(byte);
    else
        append_reference(out, code);
}

// Decodes one multi-byte sequence starting at text[i] (a byte >= 0x80) and returns the
// position after it. A bad sequence gives U+FFFD; it spans its lead byte and the
// continuation bytes that follow it, up to the length the lead byte announces.
size_t decode_sequence(std::string_view text, size_t i, char32_t& code) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t needed;
    char32_t smallest;
    // `smallest` is the first code point that needs this length. It exposes overlong forms: C0 80
    // decodes to 0, which is below 0x80, and is refused.
    if (lead >= 0xC0 && lead < 0xE0) {
        needed = 1, smallest = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        needed = 2, smallest = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        needed = 3, smallest = 0x10000, code = lead & 0x07;
    } else {
        // A stray continuation byte or F8-FF uses up one byte, so the caller's loop still moves
        // forward.
        code = 0xFFFD;
        return i + 1;
    }
    size_t j = i + 1;
    // Clipped to the text, so a sequence cut off at the end is read as far as it goes and then
    // found incomplete.
    const size_t end = std::min(text.size(), j + needed);
    while (j < end && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80)
        code = (code << 6) | (static_cast<unsigned char>(text[j++]) & 0x3F);
    // E2 82 AC builds 2, 0x82, then 0x20AC and is complete. With E2 82 followed by "A", the loop
    // stops at "A", which is kept for the caller, and the two bytes before it become one U+FFFD.
    const bool complete = j - i - 1 == needed;
    // D800-DFFF are UTF-16 surrogates, which are not characters and may not appear in UTF-8.
    if (!complete || code < smallest || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        code = 0xFFFD;
    return j;
}

// Characters of windows-1252 bytes 80-9F; A0-FF are U+00A0-U+00FF.
constexpr std::array<char16_t, 32> latin_upper_characters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

// The comparison is exact, so the name must already be in lower case.
bool is_latin_name(std::string_view encoding) {
    // The names browsers read as windows-1252.
    for (const std::string_view name :
         {"windows-1252", "cp1252", "iso-8859-1", "iso8859-1", "latin1", "l1", "us-ascii"})
        if (encoding == name)
            return true;
    return false;
}

constexpr byte_table make_koi8r_table() {
    // Positions in а..я of the KOI8-R letters C0-DF (lower case; E0-FF are the capitals).
    constexpr unsigned char letter_order[32] = {30, 0,  1,  22, 4,  5,  20, 3,  21, 8,  9,
                                                10, 11, 12, 13, 14, 15, 31, 16, 17, 18, 19,
                                                6,  2,  28, 27, 7,  24, 29, 25, 23, 26};
    // Line drawing and signs become their nearest ASCII look-alikes.
    constexpr unsigned char signs[64] = {
        0x2D, 0xA6, 0x2D, 0xAC, 0x4C, 0x2D, 0x2B, 0x2B, 0x54, 0x2B, 0x2B, 0x2D, 0x2D,
        0x2D, 0xA6, 0xA6, 0x2D, 0x2D, 0x2D, 0xA6, 0xA6, 0x95, 0x76, 0x3D, 0x3C, 0x3E,
        0xA0, 0xA6, 0xB0, 0x32, 0xB7, 0x3A, 0x3D, 0xA6, 0x2D, 0xB8, 0xE3, 0xE3, 0xAC,
        0xAC, 0xAC, 0x4C, 0x4C, 0x4C, 0x2D, 0x2D, 0x2D, 0xA6, 0xA6, 0xA6, 0xA6, 0xA8,
        0xA6, 0xA6, 0x54, 0x54, 0x54, 0xA6, 0xA6, 0xA6, 0x2B, 0x2B, 0x2B, 0x63};
    byte_table table{};
    for (unsigned byte = 0; byte < 0x80; ++byte)
        table[byte] = static_cast<unsigned char>(byte);
    for (unsigned i = 0; i < 64; ++i)
        table[0x80 + i] = signs[i];
    // One order serves both cases: letter_order[1] is 0, so C1 becomes E0 (а) and E1 becomes C0
    // (А).
    for (unsigned i = 0; i < 32; ++i) {
        table[0xC0 + i] = static_cast<unsigned char>(0xE0 + letter_order[i]);
        table[0xE0 + i] = static_cast<unsigned char>(0xC0 + letter_order[i]);
    }
    return table;
}
constexpr byte_table koi8r_table = make_koi8r_table();

constexpr byte_table make_lower_case_table() {
    byte_table table{};
    for (unsigned byte = 0; byte < 0x100; ++byte)
        table[byte] = static_cast<unsigned char>(byte);
    for (unsigned byte = 'A'; byte <= 'Z'; ++byte)
        table[byte] = static_cast<unsigned char>(byte + 0x20);
    // The letters А-Я lie 0x20 below а-я, but Ё and ё lie apart at A8 and B8 and need their own
    // entry. Other capitals in 80-BF, such as U+0404 at AA, stay unchanged.
    for (unsigned byte = 0xC0; byte < 0xE0; ++byte)
        table[byte] = static_cast<unsigned char>(byte + 0x20);
    table[0xA8] = 0xB8;
    return table;
}
constexpr byte_table lower_case_table = make_lower_case_table();

// Length of the run of ASCII bytes at the start of [p, end), eight bytes at a time.
size_t ascii_run(const char* p, const char* end) {
    const char* start = p;
    while (end - p >= 8) {
        uint64_t word;
        // memcpy because p need not be aligned for a 64-bit read. The mask tests the top bit of
        // all eight bytes at once, whatever the byte order of the machine.
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            break;
        p += 8;
    }
    // Finds the exact end inside the word that stopped the loop above, or walks the last bytes
    // when fewer than eight remain.
    while (p < end && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return static_cast<size_t>(p - start);
}

// Expects a valid code point, as surrogates and values above 10FFFF are not checked for. U+0416
// takes the second branch and gives D0 96.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool windows_1251_has(char32_t code) {
    // U+0000 is tested apart because ansi_byte_of answers 0 both for it and for a character with
    // no byte.
    return code == 0 || ansi_byte_of(code) != 0;
}

void append_utf8_character(std::string& out, char32_t code) {
    append_utf8(out, code);
}

std::string utf8_to_ansi(std::string_view utf8) {
    std::string out;
    utf8_to_ansi(utf8, out);
    return out;
}

void utf8_to_ansi(std::string_view utf8, std::string& out) {
    // The output is emptied before the input is read, so `utf8` must not be a view of `out`.
    out.clear();
    out.reserve(utf8.size()); // longer only by the references
    const char* data = utf8.data();
    size_t i = 0;
    // Each pass copies an ASCII run, then a Cyrillic run, then at most one other sequence. Every
    // pass that does not end the loop consumes at least one byte.
    while (i < utf8.size()) {
        const size_t run = ascii_run(data + i, data + utf8.size());
        out.append(data + i, run);
        i += run;
        if (i == utf8.size())
            break;
        // Cyrillic letters (U+0400-U+04FF, two bytes each) come in runs: take them here.
        while (i + 1 < utf8.size()) {
            const unsigned char lead = static_cast<unsigned char>(data[i]);
            const unsigned char next = static_cast<unsigned char>(data[i + 1]);
            // Leads D0-D3 with a continuation byte give exactly U+0400-U+04FF, which keeps the
            // table index below within 0-FF. Anything else, broken sequences included, is left to
            // decode_sequence.
            if (lead < 0xD0 || lead > 0xD3 || (next & 0xC0) != 0x80)
                break;
            const char32_t code = ((lead & 0x1F) << 6) | (next & 0x3F);
            const unsigned char byte = cyrillic_bytes[code - 0x0400];
            if (byte)
                out += static_cast<char>(byte);
            else
                append_reference(out, code);
            i += 2;
        }
        // decode_sequence must start on a byte of 80 or above, so the end of the text and ASCII go
        // back to the top of the loop.
        if (i == utf8.size() || static_cast<unsigned char>(data[i]) < 0x80)
            continue;
        char32_t code;
        i = decode_sequence(utf8, i, code);
        append_ansi(out, code);
    }
}

std::string ansi(std::string_view utf8) {
    return utf8_to_ansi(utf8);
}

std::string ansi_to_utf8(std::string_view ansi_text) {
    std::string out;
    // Two bytes suit Cyrillic letters. Signs such as U+20AC take three, so the string may still
    // have to grow.
    out.reserve(ansi_text.size() * 2);
    for (const char byte : ansi_text)
        append_utf8(out, character_of(static_cast<unsigned char>(byte)));
    return out;
}

std::string latin_to_ansi(std::string_view latin) {
    std::string out;
    // The extra eighth leaves room for references, since an accented letter such as E9 grows from
    // one byte to the six of "&#233;".
    out.reserve(latin.size() + latin.size() / 8);
    for (const char byte : latin) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80)
            out += byte;
        else if (value < 0xA0)
            append_ansi(out, latin_upper_characters[value - 0x80]);
        else
            append_ansi(out, value);
    }
    return out;
}

void convert_to_ansi(std::string& text, std::string_view encoding) {
    // No name is treated as UTF-8, which leaves plain ASCII unchanged. A name that matches no
    // branch, windows-1251 among them, leaves the text as it is.
    if (encoding.empty() || encoding == "utf-8")
        text = utf8_to_ansi(text);
    else if (encoding == "koi8-r")
        koi8r_to_1251(text);
    else if (is_latin_name(encoding))
        text = latin_to_ansi(text);
}

bool converts_to_ansi(std::string_view encoding) {
    // Must list the same names as the branches of convert_to_ansi, or the answer would no longer
    // tell whether that function converts.
    return encoding.empty() || encoding == "utf-8" || encoding == "koi8-r" ||
           is_latin_name(encoding);
}

void koi8r_to_1251(std::string& text) {
    for (char& byte : text)
        byte = static_cast<char>(koi8r_table[static_cast<unsigned char>(byte)]);
}

void koi8r_to_1251(char* text) {
    if (!text)
        return;
    // The table maps only byte 0 to 0, so the rewritten string keeps its length and its end.
    for (; *text; ++text)
        *text = static_cast<char>(koi8r_table[static_cast<unsigned char>(*text)]);
}

void lower_case(std::string& text) {
    for (char& byte : text)
        byte = lower_case(byte);
}

char lower_case(char byte) {
    // The cast matters where char is signed: without it, a Cyrillic byte would be a negative
    // index.
    return static_cast<char>(lower_case_table[static_cast<unsigned char>(byte)]);
}

} // namespace orvik
