// Fuzzes the date reader: any text is read without a crash, and a text it writes for
// a parsed date reads back to the same text.

#include "content/date_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const date_parser date(text);
    const std::string shown = date.text();
    if (date.parsed()) {
        const auto back = read_date_text(shown);
        if (!back || format_date_text(*back) != shown)
            std::abort();
    } else if (shown != text) {
        std::abort();
    }
    (void)date.is_later_than(text);
    const size_t half = size / 2;
    (void)compare_date_texts(std::string_view(text).substr(0, half),
                             std::string_view(text).substr(half));
    return 0;
}
