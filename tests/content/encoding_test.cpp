#include "content/ansi.h"
#include "content/encoding.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvik;

namespace {

using test_support::iconv_convert;

std::string byte(unsigned value) {
    return std::string(1, static_cast<char>(value));
}

TEST(Ansi, TurnsRussianLiteralsIntoWindows1251) {
    EXPECT_EQ(ansi("Лента"), "\xCB\xE5\xED\xF2\xE0");
    EXPECT_EQ(ansi("ёЁ №"), "\xB8\xA8 \xB9");
    EXPECT_EQ(ansi("plain"), "plain");
    EXPECT_EQ(ansi(""), "");
}

TEST(Utf8ToAnsi, AgreesWithIconvForEveryWindows1251Character) {
    for (unsigned b = 1; b < 256; ++b) {
        if (b == 0x98)
            continue; // unassigned in windows-1251
        const std::string utf8 = iconv_convert(byte(b), "WINDOWS-1251", "UTF-8");
        ASSERT_FALSE(utf8.empty()) << b;
        EXPECT_EQ(utf8_to_ansi(utf8), byte(b)) << b;
        EXPECT_EQ(ansi_to_utf8(byte(b)), utf8) << b;
    }
}

TEST(Utf8ToAnsi, CharactersWindows1251LacksBecomeDecimalReferences) {
    struct conversion {
        const char* utf8;
        const char* ansi;
    };
    for (const conversion& c : {
             conversion{"é", "&#233;"},                // Latin with accent
             conversion{"日本", "&#26085;&#26412;"},   // three-byte characters
             conversion{"a😀b", "a&#128512;b"},         // four-byte character
             conversion{"\xEF\xBB\xBFx", "&#65279;x"}, // byte order mark
             conversion{"ӒЯ", "&#1234;\xDF"},          // Cyrillic beyond windows-1251
             conversion{"ґҐ", "\xB4\xA5"}, conversion{"&#252;", "&#252;"}, // markup stays markup
         }) {
        EXPECT_EQ(utf8_to_ansi(c.utf8), c.ansi) << c.utf8;
    }
}

TEST(Utf8ToAnsi, EachBadSequenceBecomesOneQuestionMark) {
    struct conversion {
        std::string utf8;
        std::string ansi;
        const char* what;
    };
    for (const conversion& c : {
             conversion{"a\xD0", "a?", "cut at the end"},
             conversion{"\xD0x", "?x", "cut before ASCII"},
             conversion{"\xE2\x82", "?", "cut three-byte sequence"},
             conversion{"\xF0\x9F\x98", "?", "cut four-byte sequence"},
             conversion{"\xE2\x82\xD0\xB0", "?\xE0", "cut before a letter"},
             conversion{"\xC0\x80", "?", "overlong zero"},
             conversion{"\xC1\xBF", "?", "overlong two-byte"},
             conversion{"\xE0\x80\xAF", "?", "overlong slash"},
             conversion{"\xF0\x80\x80\xAF", "?", "overlong four-byte"},
             conversion{"\xED\xA0\x80", "?", "high surrogate"},
             conversion{"\xED\xBF\xBF", "?", "low surrogate"},
             conversion{"\xF4\x90\x80\x80", "?", "beyond U+10FFFF"},
             conversion{"\x80", "?", "lone continuation byte"},
             conversion{"\xBF\xBF", "??", "two lone continuation bytes"},
             conversion{"\xD0\xB0\xB0", "\xE0?", "extra continuation byte"},
             conversion{"\xF8\x88\x80\x80\x80", "?????", "five-byte form"},
             conversion{"\xFF\xFE", "??", "bytes never used"},
             conversion{std::string("a\0b", 3), std::string("a\0b", 3), "zero byte kept"},
         }) {
        EXPECT_EQ(utf8_to_ansi(c.utf8), c.ansi) << c.what;
    }
}

TEST(Utf8ToAnsi, NeverReadsPastTheText) {
    // A view that ends inside a sequence whose bytes continue in memory.
    const std::string buffer = "x\xD0\xB0";
    EXPECT_EQ(utf8_to_ansi(std::string_view(buffer.data(), 2)), "x?");
}

TEST(ConvertToAnsi, ChoosesTheConversionByExactName) {
    struct conversion {
        const char* encoding;
        std::string input;
        std::string output;
    };
    const std::string utf8 = "\xD0\xB0";
    const std::string koi8 = "\xC1";
    for (const conversion& c : {
             conversion{"", utf8, "\xE0"},
             conversion{"utf-8", utf8, "\xE0"},
             conversion{"koi8-r", koi8, "\xE0"},
             conversion{"windows-1251", utf8, utf8},
             conversion{"UTF-8", utf8, utf8}, // names arrive lower-cased
             conversion{"cp866", koi8, koi8},
             conversion{"windows-1252", "pris\xE3o \x93x\x94", "pris&#227;o \x93x\x94"},
             conversion{"iso-8859-1", "\xE9\xA9\x80", "&#233;\xA9\x88"}, // read as windows-1252
             conversion{"us-ascii", "\xE9", "&#233;"},
             conversion{"iso-8859-5", "\xE9", "\xE9"},
         }) {
        std::string text = c.input;
        convert_to_ansi(text, c.encoding);
        EXPECT_EQ(text, c.output) << c.encoding;
    }
}

TEST(LatinToAnsi, AgreesWithIconvThroughUtf8) {
    for (unsigned b = 0x80; b < 256; ++b) {
        const std::string utf8 = iconv_convert(byte(b), "WINDOWS-1252", "UTF-8");
        if (utf8.empty())
            continue; // the five bytes windows-1252 leaves unassigned
        EXPECT_EQ(latin_to_ansi(byte(b)), utf8_to_ansi(utf8)) << b;
    }
    EXPECT_EQ(latin_to_ansi("\x81\x9D"), "&#129;&#157;");
}

TEST(Koi8r, LettersAgreeWithIconv) {
    for (unsigned b = 0xC0; b < 0x100; ++b) {
        std::string text = byte(b);
        koi8r_to_1251(text);
        EXPECT_EQ(text, iconv_convert(byte(b), "KOI8-R", "WINDOWS-1251")) << b;
    }
}

TEST(Koi8r, SignsBecomeLookAlikes) {
    struct conversion {
        unsigned koi8;
        unsigned ansi;
    };
    for (const conversion& c : {
             conversion{0x41, 0x41},
             conversion{0x00, 0x00},
             conversion{0x7F, 0x7F},
             conversion{0x80, 0x2D},
             conversion{0x81, 0xA6},
             conversion{0x8A, 0x2B},
             conversion{0x95, 0x95},
             conversion{0x9A, 0xA0},
             conversion{0xA3, 0xB8},
             conversion{0xB3, 0xA8},
             conversion{0xBF, 0x63},
             conversion{0xC1, 0xE0},
             conversion{0xC2, 0xE1},
             conversion{0xE1, 0xC0},
             conversion{0xDF, 0xFA},
         }) {
        std::string text = byte(c.koi8);
        koi8r_to_1251(text);
        EXPECT_EQ(text, byte(c.ansi)) << c.koi8;
    }
}

TEST(Koi8r, ZeroTerminatedBufferStopsAtZero) {
    char buffer[] = "\xC1\xC2\0\xC1";
    koi8r_to_1251(buffer);
    EXPECT_EQ(std::string(buffer, 4), std::string("\xE0\xE1\0\xC1", 4));
    koi8r_to_1251(static_cast<char*>(nullptr));
}

TEST(LowerCase, LowersLatinRussianAndYoOnly) {
    std::string all;
    for (unsigned b = 0; b < 256; ++b)
        all += byte(b);
    lower_case(all);
    for (unsigned b = 0; b < 256; ++b) {
        unsigned expected = b;
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
            expected = b + 0x20;
        if (b == 0xA8)
            expected = 0xB8;
        EXPECT_EQ(static_cast<unsigned char>(all[b]), expected) << b;
    }
    std::string text = ansi("Привет, ЁЖ! UTF-8 Ї");
    lower_case(text);
    EXPECT_EQ(text, ansi("привет, ёж! utf-8 Ї"));
}

} // namespace
