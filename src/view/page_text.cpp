#include "view/page_text.h"

#include "content/character_references.h"
#include "view/page_entities.h"

#include <array>
#include <optional>
#include <vector>

namespace orvik {

namespace {

// The comparison is exact, so the name must come in lower case.
bool is_utf8_page(std::string_view encoding) {
    return encoding == "utf-8" || encoding == "utf8";
}

// Control characters a page keeps: tab and line breaks.
bool is_dropped_control(unsigned char byte) {
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at`, or 0.
size_t utf8_sequence_length(std::string_view text, size_t at) {
    // Reads without a bounds check, so each condition below tests `rest` before it asks for a
    // later byte.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    const size_t rest = text.size() - at;
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms; like stray
    // continuation bytes, they end at the final return of 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return rest >= 2 && is_continuation(byte(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (rest < 3 || !is_continuation(byte(1)) || !is_continuation(byte(2)))
            return 0;
        // E0 9F BF would be U+07FF, which fits in two bytes, and ED A0 80 would be U+D800.
        if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F))
            return 0; // overlong, or a surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (rest < 4 || !is_continuation(byte(1)) || !is_continuation(byte(2)) ||
            !is_continuation(byte(3)))
            return 0;
        // F0 8F BF BF would be U+FFFF, which fits in three bytes, and F4 90 80 80 would be
        // U+110000.
        if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
            return 0; // overlong, or past U+10FFFF
        return 4;
    }
    return 0;
}

// The kinds of direction controls.
enum class direction_control { none, embedding, pop_embedding, isolate, pop_isolate };

direction_control kind_of(char32_t code) {
    // U+202C lies in the middle of this range but closes instead of opening, hence the two halves.
    if ((code >= 0x202A && code <= 0x202B) || (code >= 0x202D && code <= 0x202E))
        return direction_control::embedding;
    if (code == 0x202C)
        return direction_control::pop_embedding;
    if (code >= 0x2066 && code <= 0x2068)
        return direction_control::isolate;
    if (code == 0x2069)
        return direction_control::pop_isolate;
    return direction_control::none;
}

// The length counts bytes of the text. Callers look at the kind first, because an ordinary numeric
// reference comes back with a length but with kind none.
struct found_control {
    direction_control kind = direction_control::none;
    size_t length = 0;
};

// A numeric reference as a browser reads it: "&#", decimal digits or "x" and hexadecimal
// ones, an optional ";".
std::optional<std::pair<char32_t, size_t>> numeric_reference(std::string_view text, size_t at) {
    if (text.substr(at, 2) != "&#")
        return std::nullopt;
    size_t p = at + 2;
    const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
    if (hex)
        ++p;
    const size_t digits = p;
    char32_t code = 0;
    for (; p < text.size(); ++p) {
        const char c = text[p];
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            break;
        // "&#8238;" gives 8238, which is U+202E, with a length of 7. The cap below also prevents
        // overflow: 0x110000 times 16 still fits in 32 bits, so a long run of digits cannot wrap
        // round to a control.
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(value);
        if (code > 0x10FFFF)
            code = 0x110000; // past every character; kept there while the digits go on
    }
    // "&#" or "&#x" without digits is plain text.
    if (p == digits)
        return std::nullopt;
    if (p < text.size() && text[p] == ';')
        ++p;
    return std::make_pair(code, p - at);
}

// The direction control at `at`, as a reference or (in UTF-8) as the character itself.
found_control direction_control_at(std::string_view text, size_t at, bool utf8) {
    if (text[at] == '&') {
        if (const auto reference = numeric_reference(text, at))
            return {kind_of(reference->first), reference->second};
        return {};
    }
    if (utf8 && static_cast<unsigned char>(text[at]) == 0xE2 && at + 2 < text.size()) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        const auto third = static_cast<unsigned char>(text[at + 2]);
        if (second == 0x80 || second == 0x81) {
            // The lead byte 0xE2 stands for 0x2000, so E2 80 AE gives U+202E and E2 81 A6 gives
            // 0x2000 + 0x40 + 0x26 = U+2066. Second bytes 0x80 and 0x81 cover U+2000-U+207F, where
            // all the controls sought lie.
            const char32_t code = 0x2000 + ((second & 0x3F) << 6) + (third & 0x3F);
            if (is_continuation(third))
                return {kind_of(code), 3};
        }
    }
    return {};
}

// Direction controls nest up to 125 deep in a browser; beyond that they are counted
// rather than applied, and a closing one would only uncount them. Far less is kept here.
constexpr size_t deepest_direction_control = 60;

// U+2068, U+202C and U+2069, written as references so that they are plain ASCII and fit a page in
// any encoding.
constexpr std::string_view first_strong_isolate = "&#8296;";
constexpr std::string_view pop_directional_formatting = "&#8236;";
constexpr std::string_view pop_directional_isolate = "&#8297;";

// The characters that end a text or an attribute in markup, as references; false for any
// other character, which `out` does not get.
bool append_markup_reference(char c, std::string& out) {
    switch (c) {
    case '"':
        out += "&quot;";
        return true;
    case '\'':
        out += "&#39;";
        return true;
    case '<':
        out += "&lt;";
        return true;
    case '>':
        out += "&gt;";
        return true;
    default:
        return false;
    }
}

} // namespace

// Compacts in place: `written` never passes `read`, because a step writes at most as many bytes as
// it consumes.
void clean_page_text(std::string& text, std::string_view encoding) {
    const bool utf8 = is_utf8_page(encoding);
    const bool ansi = page_takes_ansi(encoding);
    size_t written = 0;
    for (size_t read = 0; read < text.size();) {
        const auto byte = static_cast<unsigned char>(text[read]);
        if (is_dropped_control(byte) || (ansi && byte == 0x98)) {
            ++read;
            continue;
        }
        if (!utf8 || byte < 0x80) {
            text[written++] = text[read++];
            continue;
        }
        const size_t length = utf8_sequence_length(text, read);
        if (length == 0) {
            text[written++] = '?';
            ++read;
            continue;
        }
        // U+0080-U+009F are control characters too.
        if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[read + 1]) < 0xA0) {
            read += 2;
            continue;
        }
        for (size_t i = 0; i < length; ++i)
            text[written++] = text[read++];
    }
    text.resize(written);
}

void isolate_direction_controls(std::string& text, std::string_view encoding) {
    const bool utf8 = is_utf8_page(encoding);
    // In a page that is not UTF-8 the byte 0xE2 cannot start a control, so only references are
    // searched for.
    const size_t first = text.find_first_of(utf8 ? std::string_view("&\xE2") : "&");
    if (first == std::string::npos)
        return;
    // Nothing is copied until the first control is found.
    size_t at = first;
    found_control control;
    for (; at < text.size(); ++at) {
        if (text[at] != '&' && text[at] != '\xE2')
            continue;
        control = direction_control_at(text, at, utf8);
        if (control.kind != direction_control::none)
            break;
    }
    if (at >= text.size())
        return;
    std::string out;
    out.reserve(text.size() + first_strong_isolate.size() + pop_directional_isolate.size());
    out += first_strong_isolate;
    out.append(text, 0, at);
    // The openings kept so far and not yet closed, innermost last.
    std::vector<direction_control> open;
    // Text from `copied` up to `at` is still to be appended; it is flushed when the next control
    // is met or the field ends.
    size_t copied = at;
    while (at < text.size()) {
        control = direction_control_at(text, at, utf8);
        if (control.kind == direction_control::none) {
            ++at;
            continue;
        }
        out.append(text, copied, at - copied);
        bool keep = false;
        switch (control.kind) {
        case direction_control::embedding:
        case direction_control::isolate:
            keep = open.size() < deepest_direction_control;
            if (keep)
                open.push_back(control.kind);
            break;
        case direction_control::pop_embedding:
            // This closes only the innermost opening: it must not reach through an isolate to an
            // embedding outside it.
            keep = !open.empty() && open.back() == direction_control::embedding;
            if (keep)
                open.pop_back();
            break;
        case direction_control::pop_isolate:
            // An isolate's end also closes the embeddings opened inside it. With embedding,
            // isolate, embedding open, it removes the last two and leaves the first. The search
            // comes first, so the popping below is sure to meet an isolate before the stack runs
            // empty.
            for (size_t i = open.size(); i > 0 && !keep; --i)
                keep = open[i - 1] == direction_control::isolate;
            while (keep && open.back() != direction_control::isolate)
                open.pop_back();
            if (keep)
                open.pop_back();
            break;
        case direction_control::none:
            break;
        }
        if (keep)
            out.append(text, at, control.length);
        // The control is skipped whether it was kept or not, which is how a dropped one disappears
        // from the output.
        at += control.length;
        copied = at;
    }
    out.append(text, copied);
    // Closes from the innermost outwards, as the nesting demands.
    for (size_t i = open.size(); i > 0; --i)
        out += open[i - 1] == direction_control::embedding ? pop_directional_formatting
                                                           : pop_directional_isolate;
    // Ends the isolate that was put before the whole field.
    out += pop_directional_isolate;
    text = std::move(out);
}

bool has_unsafe_scheme(std::string_view address) {
    size_t p = 0;
    while (p < address.size() && static_cast<unsigned char>(address[p]) <= 0x20)
        ++p;
    std::string scheme;
    for (; p < address.size(); ++p) {
        const char c = address[p];
        // A browser drops these even inside the name, so "java", a tab and "script:" still reads
        // as "javascript".
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == ':')
            break;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // A character that no scheme may hold, such as "/" or a leading digit, means a relative
        // address. The length limit stops early on names longer than any of the four sought.
        if (!(letter || (other && !scheme.empty())) || scheme.size() > 16)
            return false;
        scheme += static_cast<char>(letter ? (c | 0x20) : c);
    }
    // Without a colon there is no scheme.
    if (p == address.size())
        return false;
    return scheme == "javascript" || scheme == "vbscript" || scheme == "data" || scheme == "file";
}

std::string page_link(std::string_view link, std::string_view encoding) {
    const bool utf8 = is_utf8_page(encoding);
    // What a browser would skip or drop goes first, so that the scheme is read as it would.
    std::string bare;
    bare.reserve(link.size());
    for (size_t at = 0; at < link.size();) {
        const auto byte = static_cast<unsigned char>(link[at]);
        if (byte < 0x20 || byte == 0x7F) {
            ++at;
            continue;
        }
        if (byte == '&' || byte == 0xE2) {
            const found_control control = direction_control_at(link, at, utf8);
            if (control.kind != direction_control::none) {
                at += control.length;
                continue;
            }
        }
        bare += link[at++];
    }
    const size_t begin = bare.find_first_not_of(' ');
    if (begin == std::string::npos)
        return std::string();
    const std::string_view trimmed =
        std::string_view(bare).substr(begin, bare.find_last_not_of(' ') + 1 - begin);
    if (has_unsafe_scheme(trimmed))
        return "#";
    std::string out;
    out.reserve(trimmed.size() + trimmed.size() / 8);
    for (size_t at = 0; at < trimmed.size(); ++at) {
        const char c = trimmed[at];
        switch (c) {
        case '&': {
            const std::string_view rest = trimmed.substr(at);
            const auto own = read_character_reference(rest);
            const size_t kept = own ? own->length
                                : starts_with_kept_ampersand(rest)
                                    ? std::string_view("&#38;").size()
                                    : 0;
            if (kept) {
                out.append(rest.substr(0, kept));
                at += kept - 1;
            } else {
                out += "&amp;";
            }
            break;
        }
        case '`':
            out += "&#96;";
            break;
        case ' ':
            out += "%20";
            break;
        default:
            if (!append_markup_reference(c, out))
                out += c;
        }
    }
    return out;
}

namespace {

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
    return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// The length of the character reference at the start of `text` ("&amp;", "&#1040;",
// "&#x44F;"), or 0.
size_t reference_length(std::string_view text) {
    constexpr size_t longest = 40;
    size_t at = 1;
    if (text.size() > 1 && text[1] == '#') {
        at = 2;
        const bool hex = text.size() > 2 && (text[2] | 0x20) == 'x';
        if (hex)
            ++at;
        const size_t digits = at;
        while (at < text.size() && at < longest &&
               (hex ? is_hex_digit(text[at]) : is_ascii_digit(text[at])))
            ++at;
        if (at == digits)
            return 0;
    } else {
        if (text.size() < 2 || !is_ascii_letter(text[1]))
            return 0;
        while (at < text.size() && at < longest &&
               (is_ascii_letter(text[at]) || is_ascii_digit(text[at])))
            ++at;
    }
    return at < text.size() && text[at] == ';' ? at + 1 : 0;
}

} // namespace

std::string page_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        switch (c) {
        case '&':
            if (const size_t kept = reference_length(text.substr(at))) {
                out.append(text.substr(at, kept));
                at += kept - 1;
            } else {
                out += "&amp;";
            }
            break;
        default:
            if (!append_markup_reference(c, out))
                out += c;
        }
    }
    return out;
}

// One unfit character rejects the whole name; it is not repaired, since a shortened name could
// declare another encoding.
std::string page_charset(std::string_view encoding) {
    for (const char c : encoding) {
        const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
        if (!fits)
            return std::string();
    }
    return std::string(encoding);
}

} // namespace orvik
