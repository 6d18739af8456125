/*
 * Turns character references in windows-1251 text into single bytes, and escapes text for XML. The
 * decoders all end in decode_over, which walks the text once, looks up what stands between an "&"
 * and the next ";" in two sorted tables and compacts the text in place; the variants that return a
 * string run it over a copy. They differ only in the tables they pass, in how an "&" before "#" is
 * written and in whether non-ASCII results are withheld. escape_xml goes the other way and copies
 * the program's own references whole, so that they are not escaped twice.
 */
#include "content/entities.h"

#include "content/character_references.h"
#include "content/entity_tables.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace orvik {

namespace {

// Both spans only view constant tables that last for the whole run, so copying this struct copies
// no entries.
struct entity_tables {
    std::span<const named_entity> names;
    std::span<const numeric_entity> codes;
};

// An upper bound for the tables: find_name gives up on longer names before searching, so a longer
// name added there would not be found until this grows.
constexpr size_t longest_name = 6; // "brvbar", "curren", "dagger" ...
// Also keeps the number built in find_code at 9999 or less, so it cannot overflow.
constexpr size_t longest_code = 4; // "8482"

// The byte order of std::string_view, without a library call for these few bytes.
bool name_less(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    // With the common part equal, the shorter name sorts first. An empty name, as in "&;", is
    // therefore less than every entry.
    return a.size() < b.size();
}

std::optional<char> find_name(std::string_view name, std::span<const named_entity> table) {
    if (name.size() > longest_name)
        return std::nullopt;
    const auto found = std::lower_bound(
        table.begin(), table.end(), name,
        [](const named_entity& entry, std::string_view key) { return name_less(entry.name, key); });
    // lower_bound gives the first entry not less than the name, which is a match only if the name
    // is not less than that entry either: "am" lands on "amp" and is rejected here.
    if (found == table.end() || name_less(name, found->name))
        return std::nullopt;
    return found->replacement;
}

// `digits` is the text after "#"; leading zeros are skipped, the rest must be a code.
std::optional<char> find_code(std::string_view digits, std::span<const numeric_entity> table) {
    // Nothing is found both for "&#;", which has no digits, and for "&#0;", which has only zeros.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return std::nullopt;
    digits.remove_prefix(first);
    // Measured after the zeros are gone, so "&#000038;" still counts as the two digits "38".
    if (digits.size() > longest_code)
        return std::nullopt;
    unsigned code = 0;
    for (const char c : digits) {
        // The "x" of a hexadecimal reference such as "&#x26;" fails here, which leaves that
        // reference as written.
        if (c < '0' || c > '9')
            return std::nullopt;
        code = code * 10 + static_cast<unsigned>(c - '0');
    }
    const auto found = std::lower_bound(
        table.begin(), table.end(), code,
        [](const numeric_entity& entry, unsigned key) { return entry.code < key; });
    if (found == table.end() || found->code != code)
        return std::nullopt;
    return found->replacement;
}

std::optional<char> find_reference(std::string_view name, const entity_tables& tables) {
    if (!name.empty() && name.front() == '#')
        return find_code(name.substr(1), tables.codes);
    return find_name(name, tables.names);
}

// Chooses what a decoded "&" becomes when "#" follows it: a plain "&", or the reference "&#38;".
enum class ampersands { plain, kept };

// Decodes over the text itself: a reference is longer than the byte it stands for (and no
// shorter than "&#38;"), so the decoded text never overtakes the part still to be read.
void decode_over(std::string& text, const entity_tables& tables, bool keep_non_ascii,
                 ampersands before_hash) {
    size_t ampersand = text.find('&');
    if (ampersand == std::string::npos)
        return;
    char* const data = text.data();
    // A view of the very buffer being rewritten. It stays usable because searches start at `read`,
    // which `written` never passes, and because the string is not resized until the end.
    const std::string_view source(data, text.size());
    size_t read = ampersand, written = ampersand;
    // The next ";" found so far: reused while it lies ahead, so that many "&" before
    // one distant ";" (or none) cost one scan, not one each.
    size_t semicolon = 0;
    bool semicolon_searched = false;
    for (;;) {
        // Until the first replacement shortens the text both positions are equal and nothing needs
        // moving. Afterwards the two ranges may overlap, hence memmove.
        if (written != read)
            std::memmove(data + written, data + read, ampersand - read);
        written += ampersand - read;
        read = ampersand + 1;
        // In "a & b &lt;" the first "&" finds the ";" at 9 and fails on " b &lt"; the second "&",
        // at 6, reuses that position and decodes "<".
        if (!semicolon_searched || semicolon < read) {
            semicolon = source.find(';', read);
            semicolon_searched = true;
        }
        if (semicolon == std::string_view::npos) {
            data[written++] = '&';
            break; // no reference can end anywhere after here
        }
        const auto replacement = find_reference(source.substr(read, semicolon - read), tables);
        if (replacement && !(keep_non_ascii && static_cast<unsigned char>(*replacement) >= 0x80)) {
            // Reading resumes behind the ";", so a decoded byte is not looked at again: "&amp;lt;"
            // becomes "&lt;" and stays so.
            read = semicolon + 1;
            // "&amp;#252;" says those six characters, not the character the conversion
            // would have written as "&#252;".
            if (*replacement == '&' && before_hash == ampersands::kept && read < source.size() &&
                source[read] == '#') {
                std::memcpy(data + written, "&#38;", 5);
                written += 5;
            } else {
                data[written++] = *replacement;
            }
        } else {
            // Only the "&" is consumed. The characters after it are copied as ordinary text, and
            // another "&" before the same ";" still gets its own lookup.
            data[written++] = '&';
        }
        ampersand = source.find('&', read);
        if (ampersand == std::string_view::npos)
            break;
    }
    if (written != read)
        std::memmove(data + written, data + read, source.size() - read);
    // For "x&lt;y" the loop ends with read 5 and written 2; the one byte left moves to index 2 and
    // the size becomes 3.
    text.resize(written + (source.size() - read));
}

std::string decode(std::string_view text, const entity_tables& tables, ampersands before_hash) {
    std::string out(text);
    decode_over(out, tables, false, before_hash);
    return out;
}

entity_tables full_tables() {
    return {full_named_entities(), full_numeric_entities()};
}

entity_tables markup_tables() {
    return {markup_named_entities(), markup_numeric_entities()};
}

} // namespace

std::string decode_entities(std::string_view text) {
    return decode(text, full_tables(), ampersands::kept);
}

std::string decode_address_entities(std::string_view address) {
    return decode(address, full_tables(), ampersands::plain);
}

std::string decode_markup_entities(std::string_view text) {
    return decode(text, markup_tables(), ampersands::plain);
}

void decode_entities_in_place(std::string& text) {
    decode_over(text, full_tables(), false, ampersands::kept);
}

// With keep_non_ascii, "&laquo;" stays as written because it stands for 0xAB, while "&lt;" still
// becomes "<".
void decode_markup_entities_in_place(std::string& text, bool keep_non_ascii) {
    decode_over(text, markup_tables(), keep_non_ascii, ampersands::plain);
}

std::string escape_xml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t p = 0;
    for (;;) {
        const size_t special = text.find_first_of("<>\"&'", p);
        if (special == std::string_view::npos) {
            out.append(text.substr(p));
            return out;
        }
        out.append(text.substr(p, special - p));
        switch (text[special]) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '&': {
            // The program's own references are XML already and say the same there.
            const std::string_view rest = text.substr(special);
            const auto reference = read_character_reference(rest);
            const size_t own = reference                          ? reference->length
                               : starts_with_kept_ampersand(rest) ? std::string_view("&#38;").size()
                                                                  : 0;
            if (own) {
                // Copies the whole reference and steps past it, so "&#252;" does not turn into
                // "&amp;#252;". The `continue` skips the one-character step below.
                out.append(rest.substr(0, own));
                p = special + own;
                continue;
            }
            out += "&amp;";
            break;
        }
        // Only the apostrophe gets here: the search stops at five characters and the other four
        // have their own cases.
        default:
            out += "&apos;";
            break;
        }
        p = special + 1;
    }
}

} // namespace orvik
