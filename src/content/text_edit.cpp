/*
 * Edits strings in place, by rebuilding the text around its matches or by cutting its beginning.
 */
#include "content/text_edit.h"

namespace orvik {

void replace_all_from(std::string& text, std::string_view search, std::string_view replacement,
                      size_t start) {
    // An empty search would match at the same position forever and the loop below would not end.
    if (search.empty() || start > text.size())
        return;
    size_t found = text.find(search, start);
    if (found == std::string::npos)
        return;
    // Built in one pass, so that many occurrences cost no more than one copy.
    std::string out(text, 0, start);
    size_t copied = start;
    while (found != std::string::npos) {
        out.append(text, copied, found - copied);
        out.append(replacement);
        // Matches don't overlap: replacing "aa" by "b" in "aaa" gives "ba".
        copied = found + search.size();
        found = text.find(search, copied);
    }
    out.append(text, copied);
    text = std::move(out);
}

void strip_prefix(std::string& text, std::string_view prefix) {
    if (std::string_view(text).starts_with(prefix))
        text.erase(0, prefix.size());
}

} // namespace orvik
