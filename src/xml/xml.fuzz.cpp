// Fuzzes the tag scanner and the tree builder: scan any bytes, build, strip prefixes,
// write the tree back and read the written text again.

#include "xml/node.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    orvik::xml::lexer tokens;
    tokens.read_text(text);
    (void)tokens.encoding();
    orvik::xml::node document;
    document.build(tokens);
    document.strip_prefixes();
    const std::string written = document.to_string("  ", "");
    orvik::xml::node again;
    again.parse(written);
    (void)again.find("channel");
    return 0;
}
