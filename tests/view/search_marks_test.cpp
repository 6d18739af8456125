#include "view/search_marks.h"

#include "view/news_search.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// The text with every mark written as [..], to keep the cases readable.
std::string marks_shown(std::string text) {
    for (size_t at = text.find(search_mark_open); at != std::string::npos;
         at = text.find(search_mark_open, at))
        text.replace(at, search_mark_open.size(), "[");
    for (size_t at = text.find("</span>"); at != std::string::npos; at = text.find("</span>", at))
        text.replace(at, 7, "]");
    return text;
}

TEST(SearchMarks, OnlyTheTextThePageShowsIsMarked) {
    struct mark_case {
        const char* name;
        const char* query;
        const char* html;
        const char* expected;
    };
    for (const auto& c : {
             mark_case{"tag names and attributes", "a",
                       "<a href=\"a.html\" title='a>a' class=a>a</a>",
                       "<a href=\"a.html\" title='a>a' class=a>[a]</a>"},
             mark_case{"end tags", "b", "<b>b</b>", "<b>[b]</b>"},
             mark_case{"comments", "c", "<!-- c <b> c -->c", "<!-- c <b> c -->[c]"},
             mark_case{"an unclosed comment", "c", "c<!-- c", "[c]<!-- c"},
             mark_case{"declarations", "d", "<!DOCTYPE d><?d d?>d", "<!DOCTYPE d><?d d?>[d]"},
             mark_case{"script and style", "s", "<script>s='</b>s'</script>s<STYLE>s{}</style >s",
                       "<script>s='</b>s'</script>[s]<STYLE>s{}</style >[s]"},
             mark_case{"a title or text area", "t", "<title>t</title><textarea>t</textarea>t",
                       "<title>t</title><textarea>t</textarea>[t]"},
             mark_case{"references", "t", "&lt;t&gt; &#116;t", "&lt;[t]&gt; &#116;[t]"},
             mark_case{"a whole reference", "&lt;b", "&lt;b", "[&lt;b]"},
             mark_case{"a reference without its semicolon", "m", "&amp m", "&amp [m]"},
             mark_case{"a < that opens nothing", "b", "a < b", "a < [b]"},
             mark_case{"a quote outside a value", "q", "<a b\"q>q", "<a b\"q>[q]"},
             mark_case{"an unclosed tag", "u", "u <a title=\"u", "[u] <a title=\"u"},
             mark_case{"plain text", "x", "<plaintext>x", "<plaintext>x"},
             mark_case{"across a tag", "ab", "a<b>b</b> ab", "a<b>b</b> [ab]"},
             mark_case{"spelled like the first", "x", "<i x>X</i> x X", "<i x>[X]</i> x [X]"},
         }) {
        std::string html = c.html;
        std::string scratch;
        bool exhausted = false;
        mark_in_text(html, c.query, false, 100, exhausted, scratch);
        EXPECT_EQ(marks_shown(html), c.expected) << c.name;
        EXPECT_FALSE(exhausted) << c.name;
    }
}

TEST(SearchMarks, StopsAtTheLimitAndSaysSo) {
    struct limit_case {
        size_t limit;
        size_t marks;
        const char* expected;
        bool exhausted;
    };
    for (const auto& c :
         {limit_case{2, 2, "[a] [a] a", true}, limit_case{3, 3, "[a] [a] [a]", false},
          limit_case{0, 0, "a a a", true}}) {
        std::string html = "a a a", scratch;
        bool exhausted = false;
        EXPECT_EQ(mark_in_text(html, "a", true, c.limit, exhausted, scratch), c.marks);
        EXPECT_EQ(marks_shown(html), c.expected);
        EXPECT_EQ(exhausted, c.exhausted) << c.limit;
    }
}

} // namespace
