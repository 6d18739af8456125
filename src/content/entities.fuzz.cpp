// Fuzzes both entity decoders and the XML escaper: any bytes decode without growing,
// escaping followed by either decoder gives the text back, and the markup decoder
// that keeps references to bytes outside ASCII adds none of them, otherwise agreeing
// with the plain one.

#include "content/entities.h"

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
    const std::string escaped = escape_xml(text);
    if (decode_entities(escaped) != text || decode_markup_entities(escaped) != text)
        std::abort();
    std::string ascii = text;
    decode_markup_entities_in_place(ascii, true);
    const size_t non_ascii = non_ascii_count(text);
    if (non_ascii_count(ascii) != non_ascii ||
        (non_ascii_count(markup) == non_ascii && ascii != markup))
        std::abort();
    return 0;
}
