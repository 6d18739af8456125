#include "content/ansi.h"
#include "content/character_references.h"
#include "content/encoding.h"
#include "content/entities.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvik;

namespace {

TEST(CharacterReferences, TextSurvivesTheTripThroughWindows1251) {
    struct trip {
        std::string utf8;    // as a widget or a tool shows it
        std::string program; // as the program keeps it
    };
    for (const trip& c : {
             trip{"Zürich Café — 東京", "Z&#252;rich Caf&#233; \x97 &#26481;&#20140;"},
             trip{"José Ñúñez", "Jos&#233; &#209;&#250;&#241;ez"},
             trip{"Straße Ärger", "Stra&#223;e &#196;rger"},
             trip{"Ελληνικά", "&#917;&#955;&#955;&#951;&#957;&#953;&#954;&#940;"},
             trip{"ok 😀🎉", "ok &#128512;&#127881;"},
             trip{"Лента", ansi("Лента")},
             // Text that itself says "&#...": its "&" is kept apart.
             trip{"write &#252; for ü", "write &#38;#252; for &#252;"},
             trip{"&#38;#1040; &#", "&#38;#38;#1040; &#38;#"},
             trip{"a & b &amp; c &x", "a & b &amp; c &x"},
             trip{"", ""},
         }) {
        EXPECT_EQ(text_from_utf8(c.utf8), c.program) << c.utf8;
        EXPECT_EQ(text_to_utf8(c.program), c.utf8) << c.utf8;
    }
}

TEST(CharacterReferences, OnlyReferencesTheConversionMakesBecomeCharacters) {
    struct leaving {
        std::string program;
        std::string text;   // text_to_utf8
        std::string markup; // markup_to_utf8
    };
    for (const leaving& c : {
             leaving{"&#252;&#128512;", "ü😀", "ü😀"},
             leaving{"&#38;#252;", "&#252;", "&#38;#252;"},
             leaving{"&#1040;&#65;&#38;", "&#1040;&#65;&#38;", "&#1040;&#65;&#38;"}, // has a byte
             leaving{"&#0252;&#xFC;&#252", "&#0252;&#xFC;&#252", "&#0252;&#xFC;&#252"},
             leaving{"&#55296;&#1114112;&#12345678;", "&#55296;&#1114112;&#12345678;",
                     "&#55296;&#1114112;&#12345678;"}, // surrogate, beyond U+10FFFF
             leaving{"&#38;x &#;", "&#38;x &#;", "&#38;x &#;"},
             leaving{"&&#233;&", "&é&", "&é&"},
         }) {
        EXPECT_EQ(text_to_utf8(c.program), c.text) << c.program;
        EXPECT_EQ(markup_to_utf8(c.program), c.markup) << c.program;
    }
}

// A feed's text is decoded once, a news title twice ("&amp;amp;" is common); what shows
// at the end is what the markup meant.
TEST(CharacterReferences, FeedTextShowsWhatItsMarkupMeant) {
    struct title {
        std::string raw; // as the document has it, after the conversion to windows-1251
        std::string once;
        std::string twice;
    };
    for (const title& c : {
             title{"Z&#252;rich &#x41;", "Zürich &#x41;", "Zürich &#x41;"},
             title{"Z&amp;#252;rich", "Z&#252;rich", "Z&#252;rich"},
             title{"Z&amp;amp;#252;rich", "Z&amp;#252;rich", "Z&#252;rich"},
             title{"Z&#38;#252;rich", "Z&#252;rich", "Z&#252;rich"},
             title{"Tom &amp;amp; Jerry", "Tom &amp; Jerry", "Tom & Jerry"},
         }) {
        const std::string once = decode_entities(c.raw);
        EXPECT_EQ(text_to_utf8(once), c.once) << c.raw;
        EXPECT_EQ(text_to_utf8(decode_entities(once)), c.twice) << c.raw;
    }
}

TEST(CharacterReferences, AWholeUtf8DocumentKeepsItsMeaning) {
    const std::string document = "<t a=\"Café &amp;#1;\">東京 &#38;#252; 😀</t>";
    const std::string ansi_document = utf8_to_ansi(document);
    EXPECT_EQ(ansi_document,
              "<t a=\"Caf&#233; &amp;#1;\">&#26481;&#20140; &#38;#252; &#128512;</t>");
    EXPECT_EQ(markup_to_utf8(ansi_document), document);
}

} // namespace
