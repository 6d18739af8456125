#pragma once
// The marks a search puts around the matches in a found item's page text: only in what the
// page shows as text, and only so many, so that a huge item of one letter after another
// cannot make a page many times its size.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvik {

// The text parts of HTML, as a browser reads it: not tags, attribute values, comments,
// declarations, character references, nor the content of elements whose text is no
// markup (script, style, title, textarea, ...). When in doubt, a part counts as markup.
class html_text_runs {
public:
    explicit html_text_runs(std::string_view html) : html_(html) {}
    // The next run of text at or after the last one, [begin, end); false after the last.
    bool next(size_t& begin, size_t& end);

private:
    size_t markup_end(size_t at); // past the markup that starts at `at`
    size_t reference_end(size_t at) const;
    size_t tag_end(size_t at);

    std::string_view html_;
    size_t at_ = 0;
    // An element whose content is not markup, opened by the last tag read.
    std::string_view raw_text_element_;
};

// How many marks a search page takes: at most per_item in an item's title and
// description together, and page_left on the whole page.
struct mark_budget {
    size_t per_item = 100;
    size_t page_left = 20000;
    // Some match was left unmarked for want of marks.
    bool exhausted = false;
};

// Wraps the first match of `query` in the text parts of `html` (lower case unless
// `match_case`; `folded` is scratch) and every later occurrence spelled like it, in
// search_mark_open and "</span>", at most `limit` of them. Returns the number of marks;
// `exhausted` is set when a match was left for want of them.
size_t mark_in_text(std::string& html, const std::string& query, bool match_case, size_t limit,
                    bool& exhausted, std::string& folded);

} // namespace orvik
