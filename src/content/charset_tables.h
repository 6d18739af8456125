#pragma once
// Reference distributions of bytes in Russian text, for the encoding detector.

#include <array>
#include <cstddef>

namespace orvik {

using byte_distribution = std::array<double, 256>;

// Tables t and t + 5 describe encoding t (0 windows-1251, 1 cp866, 2 koi8-r, 3 utf-8,
// 4 utf-16 little-endian); 0-4 from ordinary text, 5-9 from text in capitals only.
constexpr size_t charset_table_count = 10;
const std::array<byte_distribution, charset_table_count>& charset_reference_tables();

} // namespace orvik
