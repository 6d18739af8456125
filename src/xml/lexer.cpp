/*
 * Cuts markup into tokens that are just offsets and lengths into one shared buffer, so no token
 * text is copied. The reading methods all end in tokenize, which hops from '<' to '<', hands the
 * gaps to add_text and the tags to add_tag. Declarations go into a list of their own, which
 * encoding() searches later. A scan that fails midway keeps the tokens found so far, but a text
 * past the 32-bit limit gets none.
 */
#include "xml/lexer.h"

#include "xml/node.h"
#include "xml/text.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace orvik::xml {

namespace {

// Answers as std::string::find does. A start at or past the end gives npos, which tokenize relies
// on when a tag is the last thing in the text.
size_t find_byte(const std::string& s, char c, size_t from) {
    if (from >= s.size())
        return std::string::npos;
    // Most tags and the gaps between them are a few bytes long, shorter than what pays
    // for a call to memchr.
    const size_t near_end = std::min(s.size(), from + 16);
    for (size_t i = from; i < near_end; ++i)
        if (s[i] == c)
            return i;
    if (near_end == s.size())
        return std::string::npos;
    const void* hit = std::memchr(s.data() + near_end, c, s.size() - near_end);
    return hit ? static_cast<const char*>(hit) - s.data() : std::string::npos;
}

// A carriage return does not count: after tokenize alone, a "\r\n" between two tags leaves a text
// token holding "\r".
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

bool lexer::load(const std::string& path) {
    std::string text;
    // An unreadable file leaves the tokens and buffer of the previous scan in place.
    if (!read_text_file(path, text))
        return false;
    return read_text(std::move(text));
}

bool lexer::read(std::istream& in) {
    std::string text(std::istreambuf_iterator<char>(in), {});
    return read_text(std::move(text));
}

bool lexer::read_text(std::string text) {
    for (size_t cr = find_byte(text, '\r', 0); cr != std::string::npos;
         cr = find_byte(text, '\r', cr + 1))
        text[cr] = ' ';
    return tokenize(std::move(text));
}

void lexer::add_text(size_t begin, size_t end) {
    const char* s = buffer_->data();
    while (begin < end && is_blank(s[begin]))
        ++begin;
    while (end > begin && is_blank(s[end - 1]))
        --end;
    if (begin < end)
        tokens_.push_back(
            {static_cast<uint32_t>(begin), static_cast<uint32_t>(end - begin), tag_kind::text});
}

lexer::added lexer::add_tag(size_t begin, size_t end) {
    const char* s = buffer_->data();
    const auto length = static_cast<uint32_t>(end - begin);
    // The leading '<' and the closing '>' go.
    auto inner = static_cast<uint32_t>(begin + 1);
    // For "</a>" the length is 4, so this starts at 2 and drops to 1 once the slash is skipped,
    // leaving "a".
    uint32_t inner_length = length >= 2 ? length - 2 : 0;
    const char second = length > 1 ? s[begin + 1] : '\0';
    if (second == '/') {
        ++inner;
        inner_length = inner_length > 0 ? inner_length - 1 : 0;
        tokens_.push_back({inner, inner_length, tag_kind::close});
        return added::token;
    }
    if (second == '!') {
        // The markers stay in the token: "<![CDATA[x]]>" is stored as "![CDATA[x]]", and whoever
        // uses it has to cut them.
        if (length > 2 && s[begin + 2] == '[') {
            tokens_.push_back({inner, inner_length, tag_kind::cdata});
            return added::token;
        }
        return added::nothing; // comment or document type
    }
    // Kept out of tokens_, so iterating the lexer never yields a declaration.
    if (second == '?') {
        declarations_.push_back({inner, inner_length, tag_kind::declaration});
        return added::declaration;
    }
    tokens_.push_back({inner, inner_length, tag_kind::open});
    return added::token;
}

// Must run right after add_tag stored a token, since it names the close after the last one. Both
// tokens start at the same offset and share the name's bytes.
void lexer::add_close_for_self_closing() {
    const token& last = tokens_.back();
    const auto word = first_word(view(last).text);
    tokens_.push_back({last.offset, static_cast<uint32_t>(word.size()), tag_kind::close});
}

bool lexer::tokenize(std::string text) {
    // The old buffer is replaced, never changed, so trees still sharing it keep their text.
    buffer_ = std::make_shared<const std::string>(std::move(text));
    const std::string& buffer = *buffer_;
    tokens_.clear();
    declarations_.clear();
    saw_damage_ = false;
    // Offsets are 32-bit; a larger text is not something a feed reader should scan.
    if (buffer.size() >= std::numeric_limits<uint32_t>::max())
        return false;
    // Only capacity, at one token per 24 bytes; denser markup makes the vector grow.
    tokens_.reserve(buffer.size() / 24);

    static constexpr std::string_view cdata_start = "![CDATA[";
    static constexpr std::string_view comment_start = "<!--";
    static constexpr std::string_view doctype_start = "<!DOCTYPE";
    // mark is the last byte of the previous piece. Starting it on the first '<' makes the first
    // gap zero, so anything before the first tag is dropped.
    size_t mark = find_byte(buffer, '<', 0);
    size_t pos = 0;
    for (;;) {
        pos = find_byte(buffer, '<', pos);
        if (pos == std::string::npos)
            return true;
        // In "<a>hi</a>" mark is 2 and pos is 5, so bytes 3 and 4 become the text. A difference of
        // 1 means the tags touch.
        if (pos - mark > 1)
            add_text(mark + 1, pos);
        const bool markup = pos + 1 < buffer.size() && buffer[pos + 1] == '!';
        if (markup && buffer.compare(pos + 1, cdata_start.size(), cdata_start) == 0) {
            const size_t close = buffer.find("]]>", pos + cdata_start.size());
            if (close == std::string::npos)
                return false;
            add_tag(pos, close + 3);
            mark = close + 2;
            pos = close + 3;
            continue;
        }
        if (markup && buffer.compare(pos, comment_start.size(), comment_start) == 0) {
            // A comment may hold '>' (commented-out markup): it ends at "-->".
            const size_t close = buffer.find("-->", pos + comment_start.size());
            if (close == std::string::npos)
                return false;
            mark = close + 2;
            pos = close + 3;
            continue;
        }
        size_t gt = find_byte(buffer, '>', pos);
        if (damage_check_) {
            const size_t inner = find_byte(buffer, '<', pos + 1);
            // With "<a <b>", inner is 3 and gt is 5: "<a" becomes text, '<' included, and the scan
            // resumes at "<b>". Setting mark to inner - 1 keeps the next turn from adding that
            // text twice.
            if (inner < gt) {
                saw_damage_ = true;
                add_text(pos, inner);
                mark = inner - 1;
                pos = inner;
                continue;
            }
        }
        // Tested after the damage check, which can still rescue an unclosed '<' when another '<'
        // follows it.
        if (gt == std::string::npos)
            return false;
        if (markup && buffer.compare(pos, doctype_start.size(), doctype_start) == 0) {
            // A document type's internal subset declares entities with '>' inside it.
            const size_t subset = buffer.find('[', pos);
            // The '[' must come before the first '>'; a later one belongs to the document's
            // content.
            if (subset < gt) {
                const size_t subset_end = buffer.find(']', subset);
                gt = subset_end == std::string::npos ? subset_end
                                                     : find_byte(buffer, '>', subset_end);
                if (gt == std::string::npos)
                    return false;
            }
            mark = pos = gt;
            continue;
        }
        const added what = add_tag(pos, gt + 1);
        // Only a stored token gets a close. After a declaration or a dropped tag, tokens_.back()
        // would be some earlier, unrelated token.
        if (buffer[gt - 1] == '/' && what == added::token)
            add_close_for_self_closing();
        mark = pos = gt;
    }
}

const std::string& lexer::buffer() const {
    static const std::string nothing_scanned;
    return buffer_ ? *buffer_ : nothing_scanned;
}

std::string lexer::encoding() const {
    for (const token& declaration : declarations_) {
        // The text still has its question marks, so the element is named "?xml". The one at the
        // end follows the last quote, where parse_attributes ignores it.
        const node start = node::from_start_tag(view(declaration).text);
        const auto found = start.find_attribute("encoding");
        if (found != start.attributes_end())
            return found->value;
    }
    return {};
}

std::vector<tag> lexer::declarations() const {
    std::vector<tag> out;
    out.reserve(declarations_.size());
    for (const token& declaration : declarations_)
        out.push_back(view(declaration));
    return out;
}

} // namespace orvik::xml
