/*
 * Checks two helpers that edit a string in place, replace_all_from and strip_prefix, and
 * parse_html_color, which turns #RRGGBB text into a number. Each test walks a table of inputs and
 * results, with the edges such as empty text, a start past the end and malformed digits among
 * them.
 */
#include "content/html_color.h"
#include "content/text_edit.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvik;

namespace {

TEST(ReplaceAllFrom, ReplacesEveryOccurrenceFromTheStart) {
    struct replacement {
        std::string text;
        const char* search;
        const char* with;
        size_t start;
        std::string result;
    };
    // With start 2 the dash at index 1 of a-b-c is skipped and the one at index 3 replaced. The
    // search goes on behind the inserted text; otherwise replacing a with aa would never end.
    for (const replacement& c : {
             replacement{"a-b-c", "-", "+", 0, "a+b+c"},
             replacement{"a-b-c", "-", "+", 2, "a-b+c"},
             replacement{"aaa", "a", "aa", 0, "aaaaaa"}, // replacement not searched again
             replacement{"abab", "ab", "", 0, ""},
             replacement{"xyz", "q", "w", 0, "xyz"},
             replacement{"xyz", "", "w", 0, "xyz"},   // empty search text: nothing to find
             replacement{"xyz", "z", "w", 10, "xyz"}, // start beyond the end
             replacement{"xyz", "z", "w", 3, "xyz"},
             replacement{"", "a", "b", 0, ""},
         }) {
        std::string text = c.text;
        replace_all_from(text, c.search, c.with, c.start);
        EXPECT_EQ(text, c.result) << c.text << " " << c.search;
    }
}

TEST(StripPrefix, RemovesOnlyALeadingPrefix) {
    struct stripping {
        const char* text;
        const char* prefix;
        const char* result;
    };
    for (const stripping& c : {
             stripping{"http://x", "http://", "x"},
             stripping{"x http://", "http://", "x http://"},
             stripping{"http:/", "http://", "http:/"},
             stripping{"abc", "", "abc"},
         }) {
        std::string text = c.text;
        strip_prefix(text, c.prefix);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(ParseHtmlColor, ReadsHashRedGreenBlue) {
    struct color {
        const char* text;
        int32_t value;
    };
    // Red lands in the lowest byte and blue in the highest, so #123456 gives 0x563412. Failure is
    // -1, which no colour can equal, while black is a valid 0. Text after the six digits is
    // ignored, but a space before the # or a sign among the digits is refused.
    for (const color& c : {
             color{"#FF0000", 0x0000FF},
             color{"#00ff00", 0x00FF00},
             color{"#0000Ff", 0xFF0000},
             color{"#123456", 0x563412},
             color{"#ffffff trailing", 0xFFFFFF},
             color{"#000000", 0},
             color{"#12345", -1},
             color{"123456", -1},
             color{" #123456", -1},
             color{"#12345g", -1},
             color{"#-12345", -1},
             color{"", -1},
         }) {
        EXPECT_EQ(parse_html_color(c.text), c.value) << c.text;
    }
}

} // namespace
