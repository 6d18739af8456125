/*
 * Turns a feed's address into names for its stored files. The name functions pass the address
 * through plain_name, which decodes it and replaces separators, then through fitted, which leaves
 * a short name alone and cuts a long one. The outline forms only fetch attributes and hand them to
 * the two-argument url_to_file_name. No state is kept, so equal inputs give equal names.
 */
#include "content/file_names.h"

#include "content/entities.h"
#include "xml/node.h"

#include <cstdint>
#include <cstdio>

namespace orvik {

namespace {

// Shortened names keep the form they always had (200 bytes, "." and 16 hex digits), so
// that the files stored under them stay found.
constexpr size_t kept_prefix = 200;
constexpr size_t suffix_digits = 8;

// 64-bit FNV-1a: stable across runs and platforms, which file names need.
uint64_t name_hash(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // Without the cast, bytes above 127 would sign-extend where char is signed, and the hash
        // would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string shortened(const std::string& name) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, ".%016llx",
                  static_cast<unsigned long long>(name_hash(name)));
    // Gives 200 + 1 + 16 = 217 bytes, which fits both limits passed to fitted: 239, and 230 when a
    // suffix follows.
    return name.substr(0, kept_prefix) + suffix;
}

// The name with the separators replaced, not yet shortened.
std::string plain_name(std::string_view url) {
    std::string name = decode_entities(url);
    constexpr std::string_view plain_scheme = "http://";
    if (name.size() > plain_scheme.size() && name.starts_with(plain_scheme))
        name.erase(0, plain_scheme.size());
    for (char& c : name) {
        switch (c) {
        case '/':
        case ':':
        case ';':
        case '?':
        case '&':
        case '%':
        case '\0': // the platform would cut the path here
            c = '.';
            break;
        default:
            break;
        }
    }
    return name;
}

std::string fitted(std::string name, size_t longest) {
    if (name.size() > longest)
        name = shortened(name);
    return name;
}

std::string attribute_of(const orvik::xml::node& outline, std::string_view name) {
    const auto found = outline.find_attribute(name);
    return found == outline.attributes_end() ? std::string() : found->value;
}

} // namespace

std::string url_to_file_name(std::string_view url) {
    return fitted(plain_name(url), longest_file_name);
}

std::string url_to_file_name(std::string_view url, std::string_view suffix) {
    if (!is_file_name_suffix(suffix))
        return url_to_file_name(url);
    // The dot and eight digits take 9 bytes, so the base is fitted to 230 and the whole stays
    // within 239.
    const size_t room = 1 + suffix.size();
    return fitted(plain_name(url), longest_file_name - room) + "." + std::string(suffix);
}

std::string file_name_suffix(std::string_view url, std::string_view user, unsigned attempt) {
    std::string whole = decode_entities(url);
    whole += '\n';
    whole += decode_entities(user);
    if (attempt > 0)
        whole += '\n' + std::to_string(attempt);
    char digits[suffix_digits + 1];
    // The upper 32 bits fill at most eight digits, and zero padding keeps the length exact, as
    // is_file_name_suffix demands.
    std::snprintf(digits, sizeof digits, "%08llx",
                  static_cast<unsigned long long>(name_hash(whole) >> 32));
    return digits;
}

bool is_file_name_suffix(std::string_view suffix) {
    if (suffix.size() != suffix_digits)
        return false;
    // Upper-case digits are refused because file_name_suffix writes lower case only.
    for (const char c : suffix)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string document_file_name(std::string_view url) {
    return url_to_file_name(url) + ".xml";
}

std::string page_file_name(std::string_view url) {
    return url_to_file_name(url) + ".html";
}

std::string document_file_name(const orvik::xml::node& outline) {
    return url_to_file_name(attribute_of(outline, "xmlUrl"), attribute_of(outline, "fileSuffix")) +
           ".xml";
}

std::string page_file_name(const orvik::xml::node& outline) {
    return url_to_file_name(attribute_of(outline, "xmlUrl"), attribute_of(outline, "fileSuffix")) +
           ".html";
}

} // namespace orvik
