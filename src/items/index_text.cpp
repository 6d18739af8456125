#include "items/index_text.h"

#include "content/encoding.h"
#include "content/entities.h"

#include <sqlite3.h>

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

// The numeric references decode_entities leaves: characters windows-1251 lacks, and
// hexadecimal ones. Anything else is copied.
void append_with_references(std::string_view utf8, std::string& out) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '&' && i + 2 < utf8.size() && utf8[i + 1] == '#') {
            const bool hex = utf8[i + 2] == 'x' || utf8[i + 2] == 'X';
            const std::size_t digits = i + (hex ? 3 : 2);
            const std::size_t end = utf8.find(';', digits);
            std::uint32_t code = 0;
            if (end != std::string_view::npos && end > digits && end - digits <= 8) {
                const auto [stop, error] =
                    std::from_chars(utf8.data() + digits, utf8.data() + end, code, hex ? 16 : 10);
                if (error == std::errc() && stop == utf8.data() + end && code > 0 &&
                    code <= 0x10FFFF) {
                    append_utf8_character(out, code);
                    i = end;
                    continue;
                }
            }
        }
        out += utf8[i];
    }
}

void index_text_function(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* text = sqlite3_value_text(arguments[0]);
    const int size = sqlite3_value_bytes(arguments[0]);
    if (!text) {
        sqlite3_result_text(context, "", 0, SQLITE_STATIC);
        return;
    }
    const std::string words =
        index_text(std::string_view(reinterpret_cast<const char*>(text), size));
    sqlite3_result_text(context, words.data(), static_cast<int>(words.size()), SQLITE_TRANSIENT);
}

} // namespace

std::string index_text(std::string_view ansi_text) {
    // Escaped markup decodes to tags, which go as well.
    std::string decoded = without_tags(decode_entities(without_tags(ansi_text)));
    // Ё is written as Е as often as not: both are found by either.
    for (char& c : decoded) {
        if (c == '\xA8')
            c = '\xC5';
        else if (c == '\xB8')
            c = '\xE5';
    }
    std::string out;
    out.reserve(decoded.size() * 2);
    append_with_references(ansi_to_utf8(decoded), out);
    return out;
}

bool add_index_text_function(sqlite3* db) {
    return sqlite3_create_function_v2(
               db, "index_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
               index_text_function, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace orvik::items
