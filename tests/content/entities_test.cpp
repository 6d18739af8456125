/*
 * Checks the entity decoders and the XML escaper in three ways: hand-picked inputs with known
 * results, a walk over the entity tables themselves, and random text compared with plain_decode, a
 * slow model of the same rule. There are two table sets, a full one and a smaller one for markup,
 * so the same input can have two right answers. Copying and in-place forms run on the same inputs
 * and have to agree. The final test escapes text, decodes it again and compares both as UTF-8.
 */
#include "content/ansi.h"
#include "content/character_references.h"
#include "content/entities.h"
#include "content/entity_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

using namespace orvik;

namespace {

// One input with its result under each table set. The results differ where only the full tables
// know a reference, or where the full decoder writes "&#38;" for an "&" standing before "#".
struct decoding {
    std::string input;
    std::string full;   // decode_entities
    std::string markup; // decode_markup_entities
};

TEST(Entities, DecodeWithTheFullAndTheReducedTables) {
    for (const decoding& c : {
             // Leading zeros of a code do not count: "&#0039;" is code 39, which both sets know,
             // while "&#00000065;" is code 65, which only the full set turns into "A". An unknown
             // or malformed reference stays in the text byte for byte.
             decoding{"rock &amp; roll", "rock & roll", "rock & roll"},
             decoding{"a & b", "a & b", "a & b"},
             decoding{"&lt;p&gt;", "<p>", "<p>"},
             decoding{"&nbsp;", " ", " "},
             decoding{"&#1040;&#1041;", ansi("АБ"), "&#1040;&#1041;"},
             decoding{"&#039;", "'", "'"},
             decoding{"&#0039;&#00000065;", "'A", "'&#00000065;"},
             decoding{"&#65;&#48;", "A0", "&#65;&#48;"},
             decoding{"&#x41;", "&#x41;", "&#x41;"},
             decoding{"&l;&#1;", "&l;&#1;", "&l;&#1;"},
             decoding{"&#0;&#;&;", "&#0;&#;&;", "&#0;&#;&;"},
             decoding{"&Dagger;&dagger;", "&Dagger;\x86", "&Dagger;&dagger;"},
             decoding{"&laquo;x&raquo;", "\xABx\xBB", "\xABx\xBB"},
             decoding{"&copy;&trade;&euro;", "\xA9\x99\x88", "&copy;&trade;&euro;"},
             decoding{"&larr;&uarr;&rarr;&darr;&harr;&radic;", "<^>v-v", "<&uarr;>&darr;-&radic;"},
             decoding{"&#8212;&#8230;&#8364;", "\x97\x85\x88", "&#8212;&#8230;&#8364;"},
             decoding{"&#1025;&#1105;&#1110;&#1123;&#175;", "\xA8\xB8i&#1123;&#175;",
                      "&#1025;&#1105;&#1110;&#1123;&#175;"},
             decoding{"&#160;&#126;&#127;&#1104;", " ~&#127;&#1104;", "&#160;&#126;&#127;&#1104;"},
             decoding{"&amp;lt;", "&lt;", "&lt;"}, // not scanned again
             decoding{"&&amp;", "&&", "&&"},       // the first "&" has a longer name
             decoding{"&amp x;", "&amp x;", "&amp x;"},
             decoding{"tail &amp", "tail &amp", "tail &amp"}, // no ";" after it
             decoding{"&#12345;&#-5;&#+65;", "&#12345;&#-5;&#+65;", "&#12345;&#-5;&#+65;"},
             decoding{std::string("&am\0p;", 6), std::string("&am\0p;", 6),
                      std::string("&am\0p;", 6)},
             decoding{"", "", ""},
             // An "&" a feed wrote before "#" is kept apart from the conversion's references.
             decoding{"&amp;#252;", "&#38;#252;", "&#252;"},
             decoding{"&#38;#252;", "&#38;#252;", "&#252;"},
             decoding{"&amp;amp;#252;", "&amp;#252;", "&amp;#252;"},
             decoding{"&amp;# &amp;x", "&#38;# &x", "&# &x"},
             decoding{"&#252;&#26481;", "&#252;&#26481;", "&#252;&#26481;"},
         }) {
        EXPECT_EQ(decode_entities(c.input), c.full) << c.input;
        EXPECT_EQ(decode_markup_entities(c.input), c.markup) << c.input;
        // The in-place forms overwrite their argument, so each gets a fresh copy of the input.
        std::string full = c.input, markup = c.input;
        decode_entities_in_place(full);
        decode_markup_entities_in_place(markup);
        EXPECT_EQ(full, c.full) << c.input;
        EXPECT_EQ(markup, c.markup) << c.input;
    }
}

// Every key of every table decodes to its replacement, through both forms of a code.
TEST(Entities, EveryTableEntryDecodes) {
    // The tables themselves drive these loops, so a new entry is covered without a change here. A
    // replacement is one byte, hence the one-character strings. The entry for "&" fits too,
    // because nothing follows the ";" here and so no "&#38;" is written.
    for (const named_entity& e : full_named_entities())
        EXPECT_EQ(decode_entities("&" + std::string(e.name) + ";"), std::string(1, e.replacement));
    for (const numeric_entity& e : full_numeric_entities()) {
        const std::string code = std::to_string(e.code);
        EXPECT_EQ(decode_entities("&#" + code + ";"), std::string(1, e.replacement)) << code;
        // The same code with two zeros in front, such as "&#0065;" for 65, has to find the same
        // entry.
        EXPECT_EQ(decode_entities("&#00" + code + ";"), std::string(1, e.replacement)) << code;
    }
    for (const named_entity& e : markup_named_entities())
        EXPECT_EQ(decode_markup_entities("&" + std::string(e.name) + ";"),
                  std::string(1, e.replacement));
    for (const numeric_entity& e : markup_numeric_entities())
        EXPECT_EQ(decode_markup_entities("&#" + std::to_string(e.code) + ";"),
                  std::string(1, e.replacement));
}

// The decoding rule written as plainly as possible, with string keys; the real decoder
// must agree with it on random text made of reference pieces.
// With `ascii_only`, references to bytes outside ASCII count as unknown.
std::string plain_decode(const std::string& text, bool full, bool ascii_only = false) {
    // Names and codes share one map. A code is stored as "#" and its decimal digits without
    // leading zeros, so 65 becomes "#65".
    std::map<std::string, char> keys;
    // The cast matters where char is signed: there a byte such as 0xAB is negative and would pass
    // the comparison as ASCII.
    const auto keep = [ascii_only](char c) {
        return !ascii_only || static_cast<unsigned char>(c) < 0x80;
    };
    for (const named_entity& e : full ? full_named_entities() : markup_named_entities())
        if (keep(e.replacement))
            keys[std::string(e.name)] = e.replacement;
    for (const numeric_entity& e : full ? full_numeric_entities() : markup_numeric_entities())
        if (keep(e.replacement))
            keys["#" + std::to_string(e.code)] = e.replacement;
    std::string out;
    // Text before p has already been dealt with, so each turn copies from p up to the next "&".
    size_t p = 0;
    for (;;) {
        const size_t amp = text.find('&', p);
        if (amp == std::string::npos)
            return out + text.substr(p);
        out += text.substr(p, amp - p);
        // Step past the "&" before its name is checked. When the name is unknown, the "&" alone is
        // written and the search goes on right behind it. So in "&&amp;" the first "&" fails with
        // the name "&amp", and the second still decodes.
        p = amp + 1;
        // This search starts anew for each "&", which is slow on long text but does no harm on the
        // short random strings compared here.
        const size_t semi = text.find(';', p);
        if (semi == std::string::npos) {
            out += '&';
            continue;
        }
        std::string name = text.substr(p, semi - p);
        if (!name.empty() && name[0] == '#') {
            // The search starts at 1 to skip the "#". For "#0039" it stops at position 3 and the
            // name becomes "#39". For "#000" nothing is left but "#", which matches no numeric
            // key.
            const size_t digits = name.find_first_not_of('0', 1);
            name = "#" + (digits == std::string::npos ? "" : name.substr(digits));
        }
        const auto found = keys.find(name);
        if (found == keys.end()) {
            out += '&';
            continue;
        }
        // Going on behind the ";" keeps the replacement out of the search, so "&amp;lt;" ends as
        // "&lt;" and not as "<".
        p = semi + 1;
        // Text that says "&#..." keeps its "&" apart from the conversion's references.
        if (full && found->second == '&' && p < text.size() && text[p] == '#')
            out += "&#38;";
        else
            out += found->second;
    }
}

TEST(Entities, AgreeWithThePlainRuleOnRandomText) {
    // Pieces that join into whole, broken and nested references: "&", "#", "0", "65" and ";" in a
    // row give "&#065;". The byte 0xE9 stands for text outside ASCII.
    const char* pieces[] = {"&", ";",    "#",      "0",    "65",   "1040", "amp",   "lt",  "x",
                            " ", "nbsp", "dagger", "#x41", "8212", "a",    "laquo", "\xE9"};
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // From 0 to 11 pieces, so empty text turns up as well.
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        EXPECT_EQ(decode_entities(text), plain_decode(text, true)) << text;
        EXPECT_EQ(decode_markup_entities(text), plain_decode(text, false)) << text;
        // The in-place forms write over text they have not read yet only if they are wrong.
        std::string full = text, markup = text, ascii = text;
        decode_entities_in_place(full);
        decode_markup_entities_in_place(markup);
        // With true, references to bytes outside ASCII stay as written, so "&laquo;" is kept
        // although the markup tables know it.
        decode_markup_entities_in_place(ascii, true);
        EXPECT_EQ(full, plain_decode(text, true)) << text;
        EXPECT_EQ(markup, plain_decode(text, false)) << text;
        EXPECT_EQ(ascii, plain_decode(text, false, true)) << text;
    }
}

TEST(Entities, ManyAmpersandsBeforeOneSemicolonStayLinear) {
    // Quadratic scanning would take minutes here.
    const std::string text = std::string(4'000'000, '&') + ";";
    // The one ";" stands behind all the ampersands. Looking for it afresh from each "&" would take
    // about 4,000,000 times 2,000,000 steps on average.
    EXPECT_EQ(decode_entities(text), text);
    // Without a ";" each search would run to the end of the text and find nothing, so a decoder
    // has to remember that there is none ahead.
    const std::string no_semicolon(4'000'000, '&');
    EXPECT_EQ(decode_markup_entities(no_semicolon), no_semicolon);
    std::string in_place = text;
    decode_markup_entities_in_place(in_place, true);
    EXPECT_EQ(in_place, text);
}

TEST(EscapeXml, ReplacesTheFiveSpecialCharacters) {
    struct escaping {
        std::string input;
        std::string output;
    };
    for (const escaping& c : {
             // The strings with a zero byte need their length given, or they would end at that
             // byte: two bytes go in, and five come out, the zero byte and the four of "&lt;".
             escaping{"a<b>c", "a&lt;b&gt;c"},
             escaping{"\"q\" & 'a'", "&quot;q&quot; &amp; &apos;a&apos;"},
             escaping{"&amp;", "&amp;amp;"},
             escaping{ansi("Привет"), ansi("Привет")},
             escaping{std::string("\0<", 2), std::string("\0&lt;", 5)},
             escaping{"", ""},
             // The program's references are XML already.
             escaping{"Z&#252;rich &#128512;", "Z&#252;rich &#128512;"},
             escaping{"&#38;#252; &#1040; &#0252;", "&#38;#252; &amp;#1040; &amp;#0252;"},
         }) {
        // The exact bytes are checked here, but the round trip below can only compare what is
        // shown. "&#1040;" is escaped to "&amp;#1040;" and decodes to "&#38;#1040;", which is
        // spelled differently from the input yet has to give the same UTF-8.
        EXPECT_EQ(escape_xml(c.input), c.output) << c.input;
        // Read back, the text shows the same.
        EXPECT_EQ(text_to_utf8(decode_entities(escape_xml(c.input))), text_to_utf8(c.input))
            << c.input;
    }
}

} // namespace
