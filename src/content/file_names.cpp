#include "content/file_names.h"

#include "content/entities.h"
#include "xml/node.h"

#include <cstdint>
#include <cstdio>

namespace orvik {

namespace {

// File systems take names of up to 255 bytes; the longest extension is ".html".
constexpr size_t longest_base_name = 250;
constexpr size_t kept_prefix = 200;

// 64-bit FNV-1a: stable across runs and platforms, which file names need.
uint64_t name_hash(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string shortened(const std::string& name) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, ".%016llx",
                  static_cast<unsigned long long>(name_hash(name)));
    return name.substr(0, kept_prefix) + suffix;
}

std::string xml_url_of(const orvik::xml::node& outline) {
    const auto found = outline.find_attribute("xmlUrl");
    return found == outline.attributes_end() ? std::string() : found->value;
}

} // namespace

std::string url_to_file_name(std::string_view url) {
    std::string name = decode_address_entities(url);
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
    if (name.size() > longest_base_name)
        name = shortened(name);
    return name;
}

std::string document_file_name(std::string_view url) {
    return url_to_file_name(url) + ".xml";
}

std::string page_file_name(std::string_view url) {
    return url_to_file_name(url) + ".html";
}

std::string document_file_name(const orvik::xml::node& outline) {
    return document_file_name(xml_url_of(outline));
}

std::string page_file_name(const orvik::xml::node& outline) {
    return page_file_name(xml_url_of(outline));
}

} // namespace orvik
