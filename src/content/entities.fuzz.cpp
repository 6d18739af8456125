// Fuzzes both entity decoders and the XML escaper: any bytes decode without growing,
// escaping followed by decoding shows the same text, and the markup decoder that keeps
// references to bytes outside ASCII adds none of them, otherwise agreeing with the plain
// one.

#include "content/entities.h"
#include "content/character_references.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace orvik;

namespace {

size_t non_ascii_count(std::string_view text) {
    size_t count = 0;
    for (const char c : text)
        count += static_cast<unsigned char>(c) >= 0x80;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string full = decode_entities(text);
    const std::string markup = decode_markup_entities(text);
    if (full.size() > text.size() || markup.size() > text.size())
        std::abort();
    // An "&" before "#" comes back as the program's own reference to it, which shows as "&".
    if (text_to_utf8(decode_entities(escape_xml(text))) != text_to_utf8(text))
        std::abort();
    std::string ascii = text;
    decode_markup_entities_in_place(ascii, true);
    const size_t non_ascii = non_ascii_count(text);
    if (non_ascii_count(ascii) != non_ascii ||
        (non_ascii_count(markup) == non_ascii && ascii != markup))
        std::abort();
    return 0;
}
