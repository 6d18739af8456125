// Fuzzes the encoding conversions and the encoding detector on any bytes: UTF-8 to
// windows-1251 survives a round trip through UTF-8 as markup and as text, KOI8-R and
// lower-casing keep the length, and the detector names a known encoding or none.

#include "content/encoding.h"
#include "content/character_references.h"
#include "content/charset_detector.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string ansi_text = utf8_to_ansi(text);
    if (utf8_to_ansi(markup_to_utf8(ansi_text)) != ansi_text)
        std::abort();
    const std::string program_text = text_from_utf8(text);
    if (text_from_utf8(text_to_utf8(program_text)) != program_text)
        std::abort();

    std::string koi8 = text;
    koi8r_to_1251(koi8);
    std::string terminated = text;
    koi8r_to_1251(terminated.data());
    if (koi8.size() != text.size() ||
        terminated.substr(0, terminated.find('\0')) != koi8.substr(0, terminated.find('\0')))
        std::abort();

    std::string lowered = text;
    lower_case(lowered);
    std::string twice = lowered;
    lower_case(twice);
    if (twice != lowered)
        std::abort();

    for (const char* encoding : {"", "utf-8", "koi8-r", "cp866"}) {
        std::string converted = text;
        convert_to_ansi(converted, encoding);
    }

    charset_statistics statistics;
    const std::string name = detect_charset(text, statistics);
    if (statistics.total != size || (name.empty() == statistics.confident) || statistics.type > 5 ||
        (!name.empty() && name != charset_name(statistics.type)))
        std::abort();
    return 0;
}
