#include "content/plain_text.h"

#include "content/encoding.h"
#include "content/entities.h"
#include "content/html_names.h"

#include <array>
#include <cctype>
#include <optional>

namespace orvik {

namespace {

bool opens_tag(std::string_view text, size_t at) {
    if (at + 1 >= text.size())
        return false;
    const unsigned char next = static_cast<unsigned char>(text[at + 1]);
    return std::isalpha(next) || next == '/' || next == '!' || next == '?';
}

// Whether the tag (its text between "<" and ">") ends a line where a browser shows it.
bool breaks_line(std::string_view tag) {
    if (!tag.empty() && tag.front() == '/')
        tag.remove_prefix(1);
    size_t name_end = 0;
    while (name_end < tag.size() && std::isalnum(static_cast<unsigned char>(tag[name_end])))
        ++name_end;
    std::string name(tag.substr(0, name_end));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static constexpr std::array<std::string_view, 14> breaking = {
        "br", "p", "div", "li", "tr", "td", "h1", "h2", "h3", "h4", "h5", "h6", "hr", "blockquote"};
    for (std::string_view one : breaking)
        if (name == one)
            return true;
    return false;
}

// The ">" that closes the tag begun before `from`, past quoted attribute values.
size_t tag_end(std::string_view markup, size_t from) {
    char quote = 0;
    for (size_t i = from; i < markup.size(); ++i) {
        const char c = markup[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string without_tags(std::string_view markup) {
    std::string text;
    text.reserve(markup.size());
    for (size_t i = 0; i < markup.size(); ++i) {
        if (markup[i] == '<' && opens_tag(markup, i)) {
            const size_t end = tag_end(markup, i + 1);
            if (end != std::string_view::npos) {
                if (breaks_line(markup.substr(i + 1, end - i - 1)))
                    text += ' ';
                i = end;
                continue;
            }
        }
        text += markup[i];
    }
    return text;
}

// "&#x24;" as "&#36;" and "&auml;" as "&#228;", which decode_entities reads (keeping a
// character windows-1251 lacks as that reference, the program's form of it).
std::string references_as_decimal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() &&
            std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
            size_t end = i + 1;
            while (end < text.size() && end - i <= 8 &&
                   std::isalnum(static_cast<unsigned char>(text[end])))
                ++end;
            if (end < text.size() && text[end] == ';')
                if (const auto code = html_name_code(text.substr(i + 1, end - i - 1))) {
                    out += "&#" + std::to_string(*code) + ";";
                    i = end;
                    continue;
                }
        }
        if (text.compare(i, 3, "&#x") == 0 || text.compare(i, 3, "&#X") == 0) {
            size_t end = i + 3;
            char32_t code = 0;
            while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])) &&
                   code <= 0x10FFFF) {
                const char digit = text[end];
                code = code * 16 + static_cast<char32_t>(std::isdigit(digit)
                                                             ? digit - '0'
                                                             : std::tolower(digit) - 'a' + 10);
                ++end;
            }
            if (end > i + 3 && end < text.size() && text[end] == ';' && code > 0 &&
                code <= 0x10FFFF) {
                out += "&#" + std::to_string(code) + ";";
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string blanks_as_one(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\xA0') {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<unsigned char> escaped_byte(std::string_view text, size_t at) {
    if (at + 2 >= text.size() || text[at] != '%')
        return std::nullopt;
    const int high = hex_value(text[at + 1]);
    const int low = hex_value(text[at + 2]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return static_cast<unsigned char>(high * 16 + low);
}

// The length of the UTF-8 sequence a lead byte opens (2 to 4), or 0.
size_t sequence_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

std::string plain_text(std::string_view markup) {
    return blanks_as_one(decode_entities(references_as_decimal(without_tags(markup))));
}

std::string shown_address(std::string_view address, std::string_view encoding) {
    std::string text(address);
    convert_to_ansi(text, encoding);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = escaped_byte(text, i);
        const size_t length = lead ? sequence_length(*lead) : 0;
        std::string utf8;
        bool letter = length > 0;
        for (size_t k = 0; letter && k < length; ++k) {
            const auto byte = escaped_byte(text, i + 3 * k);
            letter = byte && (k == 0 || (*byte & 0xC0) == 0x80);
            if (letter)
                utf8 += static_cast<char>(*byte);
        }
        // utf8_to_ansi gives "?" for overlong forms and surrogates: those stay escaped.
        const std::string converted = letter ? utf8_to_ansi(utf8) : std::string();
        if (letter && converted.find('?') == std::string::npos) {
            out += converted;
            i += 3 * length;
            continue;
        }
        out += text[i];
        ++i;
    }
    return out;
}

} // namespace orvik
