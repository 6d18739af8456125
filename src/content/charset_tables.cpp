#include "content/charset_tables.h"

#include <cstdint>

namespace orvik {

namespace {

// Letter frequencies of Russian after the frequency table of the Russian National Corpus
// (о 10.97 %, е 8.45 %, а 8.01 % ... ъ 0.04 %): `ordinary` is text with 97 % lower-case
// letters and 3 % capitals, `capitals` is text in capitals only; a few rows are set to
// the figures the detector was tuned with (о, е, а, и, ъ ordinary; О capitals).
struct letter_frequency {
    const char* letter; // for the reader
    double ordinary_lower;
    double ordinary_capital;
    double capitals;
};

constexpr letter_frequency letters[33] = {
    {"а", 0.0774, 0.00240, 0.0801}, {"б", 0.0154, 0.00048, 0.0159}, {"в", 0.0440, 0.00136, 0.0454},
    {"г", 0.0165, 0.00051, 0.0170}, {"д", 0.0289, 0.00089, 0.0298}, {"е", 0.0838, 0.00253, 0.0845},
    {"ж", 0.0091, 0.00028, 0.0094}, {"з", 0.0160, 0.00049, 0.0165}, {"и", 0.0764, 0.00220, 0.0735},
    {"й", 0.0117, 0.00036, 0.0121}, {"к", 0.0339, 0.00105, 0.0349}, {"л", 0.0427, 0.00132, 0.0440},
    {"м", 0.0311, 0.00096, 0.0321}, {"н", 0.0650, 0.00201, 0.0670}, {"о", 0.1061, 0.00329, 0.1076},
    {"п", 0.0273, 0.00084, 0.0281}, {"р", 0.0459, 0.00142, 0.0473}, {"с", 0.0531, 0.00164, 0.0547},
    {"т", 0.0607, 0.00188, 0.0626}, {"у", 0.0254, 0.00079, 0.0262}, {"ф", 0.0025, 0.00008, 0.0026},
    {"х", 0.0094, 0.00029, 0.0097}, {"ц", 0.0047, 0.00014, 0.0048}, {"ч", 0.0140, 0.00043, 0.0144},
    {"ш", 0.0071, 0.00022, 0.0073}, {"щ", 0.0035, 0.00011, 0.0036}, {"ъ", 0.0002, 0.00001, 0.0004},
    {"ы", 0.0184, 0.00057, 0.0190}, {"ь", 0.0169, 0.00052, 0.0174}, {"э", 0.0031, 0.00010, 0.0032},
    {"ю", 0.0062, 0.00019, 0.0064}, {"я", 0.0195, 0.00060, 0.0201}, {"ё", 0.0004, 0.00001, 0.0004},
};
constexpr size_t yo = 32; // index of ё; 0-31 are а-я

// Half of every multi-byte character is its lead (UTF-8) or high (UTF-16) byte.
constexpr double utf8_lead_d0_ordinary = 0.3545;
constexpr double utf8_lead_d1_ordinary = 0.1454;
constexpr double utf16_high_byte_ordinary = 0.4999;

// Unicode code point of letter i, lower case or capital.
constexpr char32_t code_point(size_t i, bool capital) {
    if (i == yo)
        return capital ? 0x0401 : 0x0451;
    return (capital ? 0x0410 : 0x0430) + static_cast<char32_t>(i);
}

constexpr unsigned char windows1251_byte(size_t i, bool capital) {
    if (i == yo)
        return capital ? 0xA8 : 0xB8;
    return static_cast<unsigned char>((capital ? 0xC0 : 0xE0) + i);
}

constexpr unsigned char cp866_byte(size_t i, bool capital) {
    if (i == yo)
        return capital ? 0xF0 : 0xF1;
    if (capital)
        return static_cast<unsigned char>(0x80 + i);
    return static_cast<unsigned char>(i < 16 ? 0xA0 + i : 0xE0 + (i - 16));
}

constexpr unsigned char koi8r_byte(size_t i, bool capital) {
    // KOI8-R offset (from C0 lower case, E0 capitals) of а..я.
    constexpr unsigned char offset[32] = {1,  2,  23, 7,  4,  5,  22, 26, 9,  10, 11,
                                          12, 13, 14, 15, 16, 18, 19, 20, 21, 6,  8,
                                          3,  30, 27, 29, 31, 25, 24, 28, 0,  17};
    if (i == yo)
        return capital ? 0xB3 : 0xA3;
    return static_cast<unsigned char>((capital ? 0xE0 : 0xC0) + offset[i]);
}

enum class encoding { windows1251, cp866, koi8r, utf8, utf16 };

// Puts frequency f of letter i into the table of encoding e.
constexpr void add_letter(byte_distribution& table, encoding e, size_t i, bool capital, double f) {
    const char32_t code = code_point(i, capital);
    switch (e) {
    case encoding::windows1251:
        table[windows1251_byte(i, capital)] += f;
        break;
    case encoding::cp866:
        table[cp866_byte(i, capital)] += f;
        break;
    case encoding::koi8r:
        table[koi8r_byte(i, capital)] += f;
        break;
    case encoding::utf8:
        table[code < 0x0440 ? 0xD0 : 0xD1] += f / 2;
        table[0x80 | (code & 0x3F)] += f / 2;
        break;
    case encoding::utf16:
        table[0x04] += f / 2;
        table[code & 0xFF] += f / 2;
        break;
    }
}

constexpr byte_distribution make_table(encoding e, bool capitals_only) {
    byte_distribution table{};
    for (size_t i = 0; i < 33; ++i) {
        if (capitals_only) {
            add_letter(table, e, i, true, letters[i].capitals);
        } else {
            add_letter(table, e, i, false, letters[i].ordinary_lower);
            add_letter(table, e, i, true, letters[i].ordinary_capital);
        }
    }
    if (e == encoding::utf8 && !capitals_only) {
        table[0xD0] = utf8_lead_d0_ordinary;
        table[0xD1] = utf8_lead_d1_ordinary;
    }
    if (e == encoding::utf16 && !capitals_only)
        table[0x04] = utf16_high_byte_ordinary;
    return table;
}

constexpr std::array<byte_distribution, charset_table_count> reference_tables = {
    make_table(encoding::windows1251, false), make_table(encoding::cp866, false),
    make_table(encoding::koi8r, false),       make_table(encoding::utf8, false),
    make_table(encoding::utf16, false),       make_table(encoding::windows1251, true),
    make_table(encoding::cp866, true),        make_table(encoding::koi8r, true),
    make_table(encoding::utf8, true),         make_table(encoding::utf16, true),
};

} // namespace

const std::array<byte_distribution, charset_table_count>& charset_reference_tables() {
    return reference_tables;
}

} // namespace orvik
