#include "content/character_references.h"

#include "content/encoding.h"

namespace orvik {

namespace {

constexpr std::string_view kept_ampersand = "&#38;";

// "&" after a kept ampersand: the references stay as they are, this one is undone.
bool kept_ampersand_at(std::string_view text) {
    return text.starts_with(kept_ampersand) && text.size() > kept_ampersand.size() &&
           text[kept_ampersand.size()] == '#';
}

// Copies `text` to UTF-8, turning each reference the conversion made into its character
// and, for text, each kept ampersand into "&".
std::string to_utf8(std::string_view text, bool undo_kept_ampersands) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    size_t done = 0;
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at)) {
        const std::string_view rest = text.substr(at);
        size_t length = 0;
        if (const auto reference = read_character_reference(rest)) {
            out += ansi_to_utf8(text.substr(done, at - done));
            append_utf8_character(out, reference->code);
            length = reference->length;
        } else if (undo_kept_ampersands && kept_ampersand_at(rest)) {
            out += ansi_to_utf8(text.substr(done, at - done));
            out += '&';
            length = kept_ampersand.size();
        } else {
            at += 2;
            continue;
        }
        at += length;
        done = at;
    }
    out += ansi_to_utf8(text.substr(done));
    return out;
}

} // namespace

std::optional<character_reference> read_character_reference(std::string_view text) {
    // U+10FFFF has seven digits.
    constexpr size_t longest_code = 7;
    if (!text.starts_with("&#") || text.size() < 4 || text[2] < '1' || text[2] > '9')
        return std::nullopt;
    char32_t code = 0;
    size_t i = 2;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (i - 2 == longest_code)
            return std::nullopt;
        code = code * 10 + static_cast<char32_t>(text[i] - '0');
    }
    if (i == text.size() || text[i] != ';')
        return std::nullopt;
    if (code > 0x10FFFF || (code >= 0xD800 && code < 0xE000) || windows_1251_has(code))
        return std::nullopt;
    return character_reference{code, i + 1};
}

bool starts_with_kept_ampersand(std::string_view text) {
    return kept_ampersand_at(text);
}

std::string text_to_utf8(std::string_view text) {
    return to_utf8(text, true);
}

std::string markup_to_utf8(std::string_view markup) {
    return to_utf8(markup, false);
}

std::string text_from_utf8(std::string_view utf8) {
    if (utf8.find("&#") == std::string_view::npos)
        return utf8_to_ansi(utf8);
    std::string kept;
    kept.reserve(utf8.size() + 8);
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '&' && i + 1 < utf8.size() && utf8[i + 1] == '#')
            kept += kept_ampersand;
        else
            kept += utf8[i];
    }
    return utf8_to_ansi(kept);
}

} // namespace orvik
