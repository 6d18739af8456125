// Fuzzes both entity decoders and the XML escaper: any bytes decode without growing,
// and escaping followed by either decoder gives the text back.

#include "content/entities.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string full = decode_entities(text);
    const std::string markup = decode_markup_entities(text);
    if (full.size() > text.size() || markup.size() > text.size())
        std::abort();
    const std::string escaped = escape_xml(text);
    if (decode_entities(escaped) != text || decode_markup_entities(escaped) != text)
        std::abort();
    return 0;
}
