/*
 * Puts mark tags around the matches of a query in the text of an HTML page, leaving its markup
 * alone. mark_in_text asks html_text_runs for one stretch of text after another, searches inside
 * each and builds the marked page in a second string that replaces the first at the end. The
 * walker remembers its place and the raw text element it has entered, so one object makes one pass
 * from front to back. A match interrupted by a tag isn't found, because no search crosses the end
 * of a run.
 */
#include "view/search_marks.h"

#include "view/news_search.h"

#include <array>
#include <cstring>

namespace orvik {

namespace {

constexpr std::string_view mark_close = "</span>";

// Elements whose content a browser reads as text up to their end tag, not as markup.
constexpr std::array<std::string_view, 9> raw_text_elements = {
    "script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes", "noscript"};

// A reference is at most this long in practice; a longer one is taken to end here.
constexpr size_t longest_reference = 64;

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit_or_letter(char c) {
    return is_letter(c) || (c >= '0' && c <= '9');
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only a is lowered, so b must already be in lower case; text from the page goes first.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != b[i])
            return false;
    return true;
}

// Whether a browser starts markup at the "<" at `at`.
bool starts_markup(std::string_view html, size_t at) {
    // A "<" that ends the page, or stands before a space or digit as in "1 < 2", is text.
    if (at + 1 >= html.size())
        return false;
    const char next = html[at + 1];
    return is_letter(next) || next == '/' || next == '!' || next == '?';
}

// Past the character reference that starts with the "&" at `at`: "&#", an optional "x",
// digits or letters, an optional ";". A lone "&" is one byte long.
size_t reference_length(std::string_view html, size_t at) {
    size_t end = at + 1;
    if (end < html.size() && html[end] == '#')
        ++end;
    const size_t limit = std::min(html.size(), at + longest_reference);
    while (end < limit && is_digit_or_letter(html[end]))
        ++end;
    if (end < html.size() && html[end] == ';' && end > at + 1)
        ++end;
    return end - at;
}

// Whether `at` falls inside a character reference, after its "&" and before its end.
bool splits_reference(std::string_view html, size_t at) {
    size_t back = at;
    // The walk back is bounded, so a match in a very long word doesn't cost a walk over all of it.
    const size_t limit = at > longest_reference ? at - longest_reference : 0;
    while (back > limit && (is_digit_or_letter(html[back - 1]) || html[back - 1] == '#'))
        --back;
    if (back == 0 || back == at || html[back - 1] != '&')
        return false;
    const size_t ampersand = back - 1;
    // The "&" alone doesn't settle it: in "R&D lab" the reference at 1 is 2 bytes long and ends at
    // 3, so position 3 is outside, while position 2 is inside.
    return ampersand + reference_length(html, ampersand) > at;
}

// The result counts from the start of text, not from `from`, and the match must end by `end`.
// memmem reads that range only, where a find on the view would run on to the end of the page.
size_t find_within(std::string_view text, std::string_view needle, size_t from, size_t end) {
    if (needle.empty() || end < from || end - from < needle.size())
        return std::string::npos;
    const void* found = memmem(text.data() + from, end - from, needle.data(), needle.size());
    return found ? static_cast<size_t>(static_cast<const char*>(found) - text.data())
                 : std::string::npos;
}

} // namespace

// Skips markup and raw text until it meets text, then gives that run as begin up to, not
// including, end. A run has at least one byte; on false, begin and end are unchanged.
bool html_text_runs::next(size_t& begin, size_t& end) {
    const size_t size = html_.size();
    while (at_ < size) {
        if (!raw_text_element_.empty()) {
            // The content ends where its end tag starts.
            size_t close = html_.find("</", at_);
            while (close != std::string::npos) {
                // The name must end here too: inside a script element, an end tag named "scripts"
                // doesn't close it.
                const size_t name_end = close + 2 + raw_text_element_.size();
                if (name_end <= size &&
                    same_ignoring_case(html_.substr(close + 2, raw_text_element_.size()),
                                       raw_text_element_) &&
                    (name_end == size || is_space(html_[name_end]) || html_[name_end] == '/' ||
                     html_[name_end] == '>'))
                    break;
                close = html_.find("</", close + 2);
            }
            // Cleared first, so the next turn reads the end tag as ordinary markup. With no end
            // tag, the rest of the page is raw text and no run follows.
            raw_text_element_ = {};
            at_ = close == std::string::npos ? size : close;
            continue;
        }
        if (html_[at_] == '<' && starts_markup(html_, at_)) {
            at_ = markup_end(at_);
            continue;
        }
        size_t stop = at_;
        for (;;) {
            stop = html_.find('<', stop);
            if (stop == std::string::npos) {
                stop = size;
                break;
            }
            if (starts_markup(html_, stop))
                break;
            ++stop;
        }
        begin = at_;
        end = stop;
        at_ = stop;
        return true;
    }
    return false;
}

size_t html_text_runs::markup_end(size_t at) {
    const size_t size = html_.size();
    const auto past = [&](size_t found, size_t length) {
        return found == std::string::npos ? size : found + length;
    };
    // Tested before the other "<!" forms, which end at the first ">"; a comment may contain one
    // and goes on to its "-->".
    if (html_.substr(at, 4) == "<!--")
        return past(html_.find("-->", at + 4), 3);
    // starts_markup has made sure that this byte exists.
    const char next = html_[at + 1];
    if (next == '!' || next == '?' || (next == '/' && !(at + 2 < size && is_letter(html_[at + 2]))))
        return past(html_.find('>', at + 2), 1);
    return tag_end(at);
}

size_t html_text_runs::tag_end(size_t at) {
    const size_t size = html_.size();
    const bool end_tag = html_[at + 1] == '/';
    size_t p = at + (end_tag ? 2 : 1);
    const size_t name_begin = p;
    while (p < size && !is_space(html_[p]) && html_[p] != '/' && html_[p] != '>')
        ++p;
    const std::string_view name = html_.substr(name_begin, p - name_begin);
    while (p < size) {
        const char c = html_[p];
        if (c == '>') {
            if (!end_tag) {
                for (const std::string_view raw : raw_text_elements)
                    if (same_ignoring_case(name, raw))
                        raw_text_element_ = raw;
                // Everything after it is text, none of it ours to mark.
                if (same_ignoring_case(name, "plaintext"))
                    return size;
            }
            return p + 1;
        }
        ++p;
        // A quote counts only as the start of a value after "=". In title="1>0" the ">" is thus
        // part of the value, and p jumps from the opening quote to just past the closing one.
        if (c != '=')
            continue;
        while (p < size && is_space(html_[p]))
            ++p;
        if (p < size && (html_[p] == '"' || html_[p] == '\'')) {
            const size_t closing = html_.find(html_[p], p + 1);
            if (closing == std::string::npos)
                return size;
            p = closing + 1;
        }
    }
    return size;
}

// The query must come folded unless match_case is set. exhausted is only ever raised here, so the
// caller clears it. Returns the number of marks added.
size_t mark_in_text(std::string& html, const std::string& query, bool match_case, size_t limit,
                    bool& exhausted, std::string& folded) {
    // This looks at the markup as well, so it only rules pages out; the search below relies on
    // folded as this call leaves it.
    if (query.empty() || find_query(html, query, match_case, folded) == std::string::npos)
        return 0;
    const std::string_view text = html;
    // The first match is looked for as the query is (folded unless the case must match),
    // the later ones spelled as the first.
    const std::string_view searched = match_case ? text : std::string_view(folded);
    const size_t length = query.size();
    std::string match;
    std::string out;
    size_t copied = 0, marks = 0;
    html_text_runs runs(text);
    size_t begin = 0, end = 0;
    bool stopped = false;
    while (!stopped && runs.next(begin, end)) {
        for (size_t from = begin;;) {
            // Offsets found in folded are used on the page itself, so folding must keep each
            // byte's position. For the query "news" in "News, news, News" the first and third are
            // marked, since match then holds "News".
            const size_t at = match.empty() ? find_within(searched, query, from, end)
                                            : find_within(text, match, from, end);
            if (at == std::string::npos)
                break;
            // Tags inside a reference would break it: "am" in "&amp;" ends at offset 3 of 5 and is
            // passed over. The search resumes one byte on, as an overlapping match may still fit.
            if (splits_reference(text, at) || splits_reference(text, at + length)) {
                from = at + 1;
                continue;
            }
            // Reached only with one more match in hand, so a page with exactly limit matches
            // doesn't raise exhausted.
            if (marks == limit) {
                exhausted = true;
                stopped = true;
                break;
            }
            if (match.empty()) {
                match.assign(text.substr(at, length));
                // Marks don't overlap, so 100 bytes hold at most 25 matches of 4 bytes; one
                // reserve covers them all.
                const size_t most = std::min(limit, text.size() / length);
                out.reserve(text.size() + most * (search_mark_open.size() + mark_close.size()));
            }
            // Copies everything since the last mark, including markup between runs, which is how
            // the tags get into out.
            out.append(text, copied, at - copied);
            out += search_mark_open;
            out.append(text, at, length);
            out += mark_close;
            copied = at + length;
            from = copied;
            ++marks;
        }
    }
    if (marks == 0)
        return 0;
    out.append(text, copied);
    // text and runs look into html's old bytes, so html is replaced last and neither may be used
    // afterwards.
    html = std::move(out);
    return marks;
}

} // namespace orvik
