#include "items/index_text.h"

#include "content/encoding.h"
#include "content/entities.h"

#include <sqlite3.h>

#include <array>
#include <charconv>

namespace orvik::items {

namespace {

bool starts_tag(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size())
        return false;
    const char next = text[at + 1];
    return next == '/' || next == '!' || next == '?' || (next >= 'a' && next <= 'z') ||
           (next >= 'A' && next <= 'Z');
}

// Tags give way to spaces, so that the words either side stay apart.
std::string without_tags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && starts_tag(text, i)) {
            const std::size_t end = text.find('>', i);
            if (end == std::string_view::npos)
                break;
            out += ' ';
            i = end;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The UTF-8 form of each windows-1251 byte beyond ASCII, Ё as Е: both are found by either,
// as Ё is written as Е as often as not.
const std::array<std::string, 128>& utf8_of_bytes() {
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> forms;
        for (std::size_t i = 0; i < forms.size(); ++i) {
            char byte = static_cast<char>(0x80 + i);
            if (byte == '\xA8')
                byte = '\xC5';
            else if (byte == '\xB8')
                byte = '\xE5';
            forms[i] = ansi_to_utf8(std::string_view(&byte, 1));
        }
        return forms;
    }();
    return table;
}

// The length of a numeric reference at `at` ("&#233;", "&#xE9;") and its character; 0 when
// there is none.
std::size_t numeric_reference(std::string_view text, std::size_t at, std::uint32_t& code) {
    if (at + 2 >= text.size() || text[at + 1] != '#')
        return 0;
    const bool hex = text[at + 2] == 'x' || text[at + 2] == 'X';
    const std::size_t digits = at + (hex ? 3 : 2);
    const std::size_t end = text.find(';', digits);
    if (end == std::string_view::npos || end == digits || end - digits > 8)
        return 0;
    const auto [stop, error] =
        std::from_chars(text.data() + digits, text.data() + end, code, hex ? 16 : 10);
    if (error != std::errc() || stop != text.data() + end || code == 0 || code > 0x10FFFF)
        return 0;
    return end + 1 - at;
}

// Nothing to convert, decode or take out: text in ASCII without markup or references.
bool plain_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '<' || c == '&')
            return false;
    return true;
}

void index_text_function(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* text = sqlite3_value_text(arguments[0]);
    const int size = sqlite3_value_bytes(arguments[0]);
    if (!text) {
        sqlite3_result_text(context, "", 0, SQLITE_STATIC);
        return;
    }
    const std::string_view field(reinterpret_cast<const char*>(text), size);
    // Called four times for every item stored: most fields are empty or plain.
    if (plain_ascii(field)) {
        sqlite3_result_value(context, arguments[0]);
        return;
    }
    const std::string words = index_text(field);
    sqlite3_result_text(context, words.data(), static_cast<int>(words.size()), SQLITE_TRANSIENT);
}

} // namespace

std::string index_text(std::string_view ansi_text) {
    if (plain_ascii(ansi_text))
        return std::string(ansi_text);
    // Named references are decoded first, so that escaped markup becomes tags that go.
    std::string decoded;
    std::string_view text = ansi_text;
    if (ansi_text.find('&') != std::string_view::npos) {
        decoded = decode_entities(without_tags(ansi_text));
        text = decoded;
    }
    const auto& utf8 = utf8_of_bytes();
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            out += utf8[byte - 0x80];
        } else if (c == '<' && starts_tag(text, i)) {
            const std::size_t end = text.find('>', i);
            if (end == std::string_view::npos)
                break;
            out += ' ';
            i = end;
        } else if (std::uint32_t code = 0; c == '&') {
            // The references decode_entities leaves: characters windows-1251 lacks, and
            // hexadecimal ones.
            if (const std::size_t length = numeric_reference(text, i, code)) {
                append_utf8_character(out, code);
                i += length - 1;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

bool add_index_text_function(sqlite3* db) {
    return sqlite3_create_function_v2(
               db, "index_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
               index_text_function, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace orvik::items
