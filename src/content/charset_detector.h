#pragma once
// Guessing the encoding of a Russian document that does not declare one, from how
// often each byte value occurs compared with reference distributions of Russian text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

// What detect_charset counted and concluded.
struct charset_statistics {
    // 0 windows-1251, 1 cp866, 2 koi8-r, 3 utf-8, 4 utf-16 (little-endian), 5 unknown.
    unsigned char type = 5;
    bool confident = false; // the best score reached the threshold
    uint32_t total = 0;     // bytes counted
    std::array<uint32_t, 256> counts{};
    std::array<double, 256> frequencies{}; // counts / total

    void reset() { *this = charset_statistics(); }
};

// The encoding name ("windows-1251", "cp866", "koi8-r", "utf-8", "utf-16") when the
// detection is confident, else "". Reads every byte once; stateless.
std::string detect_charset(std::string_view document);
// The same, leaving the counts and the conclusion in `statistics`.
std::string detect_charset(std::string_view document, charset_statistics& statistics);

// The name of a type number of charset_statistics ("" for 5 and above).
std::string_view charset_name(unsigned type);

// How well the counted frequencies match reference table `table` (0-9); 0 for no match.
double charset_score(const charset_statistics& statistics, size_t table);

} // namespace orvik
