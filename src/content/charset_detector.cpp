#include "content/charset_detector.h"

#include "content/charset_tables.h"
#include "content/encoding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orvik {

namespace {

constexpr double epsilon = std::numeric_limits<double>::epsilon();
constexpr double confidence_threshold = 4.0;
constexpr unsigned unknown_type = 5;

// The bytes that take part in the comparison with table t: those the table knows and
// those any single-byte or UTF-8 table of ordinary text knows.
const std::vector<unsigned char>& taking_part(size_t t) {
    static const auto lists = [] {
        const auto& tables = charset_reference_tables();
        std::array<std::vector<unsigned char>, charset_table_count> all;
        for (size_t table = 0; table < charset_table_count; ++table) {
            for (unsigned b = 0; b < 256; ++b) {
                bool takes_part = tables[table][b] > epsilon;
                for (size_t common = 0; common <= 3; ++common)
                    takes_part = takes_part || tables[common][b] > epsilon;
                if (takes_part)
                    all[table].push_back(static_cast<unsigned char>(b));
            }
        }
        return all;
    }();
    return lists[t];
}

// Four histograms side by side, so that runs of one byte value do not wait on each
// other's increments.
void count_bytes(std::string_view text, charset_statistics& statistics) {
    const size_t length = std::min<size_t>(text.size(), std::numeric_limits<uint32_t>::max());
    uint32_t counts[4][256] = {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        ++counts[0][bytes[i]];
        ++counts[1][bytes[i + 1]];
        ++counts[2][bytes[i + 2]];
        ++counts[3][bytes[i + 3]];
    }
    for (; i < length; ++i)
        ++counts[0][bytes[i]];
    statistics.total = static_cast<uint32_t>(length);
    for (unsigned b = 0; b < 256; ++b) {
        statistics.counts[b] = counts[0][b] + counts[1][b] + counts[2][b] + counts[3][b];
        statistics.frequencies[b] = static_cast<double>(statistics.counts[b]) / length;
    }
}

} // namespace

std::string_view charset_name(unsigned type) {
    constexpr std::string_view names[] = {"windows-1251", "cp866", "koi8-r", "utf-8", "utf-16"};
    return type < std::size(names) ? names[type] : std::string_view();
}

double charset_score(const charset_statistics& statistics, size_t table) {
    const byte_distribution& reference = charset_reference_tables()[table];
    const auto& bytes = taking_part(table);
    const double n = static_cast<double>(bytes.size());
    if (bytes.empty())
        return 0;
    double mean_r = 0, mean_d = 0;
    for (const unsigned char b : bytes) {
        mean_r += reference[b];
        mean_d += statistics.frequencies[b];
    }
    mean_r /= n;
    mean_d /= n;
    double srr = 0, sdd = 0, srd = 0;
    for (const unsigned char b : bytes) {
        const double r = reference[b] - mean_r;
        const double d = statistics.frequencies[b] - mean_d;
        srr += r * r;
        sdd += d * d;
        srd += r * d;
    }
    if (srr <= epsilon || sdd <= epsilon)
        return 0;
    const double r = srd / std::sqrt(srr * sdd);
    if (r < 0 || r > 1)
        return 0;
    const double se = (1 - r * r) / std::sqrt(n);
    double k = r * std::sqrt(srr / sdd);
    if (k > 1)
        k = 1 / k;
    if (se == 0)
        return std::numeric_limits<double>::max();
    return k * r / se;
}

std::string detect_charset(std::string_view document, charset_statistics& statistics) {
    statistics.reset();
    if (document.empty())
        return "";
    count_bytes(document, statistics);
    size_t best = 0;
    double best_score = charset_score(statistics, 0);
    for (size_t table = 1; table < charset_table_count; ++table) {
        const double score = charset_score(statistics, table);
        if (!(best_score > score)) { // on equal scores the later table wins
            best = table;
            best_score = score;
        }
    }
    statistics.confident = best_score >= confidence_threshold;
    statistics.type = static_cast<unsigned char>(best % 5);
    return statistics.confident ? std::string(charset_name(statistics.type)) : std::string();
}

std::string detect_charset(std::string_view document) {
    charset_statistics statistics;
    return detect_charset(document, statistics);
}

} // namespace orvik

namespace orvik {

namespace {

bool is_ascii_letter(unsigned char byte) {
    return static_cast<unsigned char>((byte | 0x20) - 'a') < 26;
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool is_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return false;
        if (size - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
            if (!is_continuation(bytes[i + k]))
                return false;
        const unsigned char second = bytes[i + 1];
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return false; // overlong, a surrogate, or past U+10FFFF
        i += length;
    }
    return true;
}

bool looks_latin(std::string_view document) {
    // Words are runs of ASCII letters and bytes above 0x7F. One-letter words do not count
    // for Cyrillic: Latin text has its own ("\xE9", "\xE0").
    size_t latin_words = 0, cyrillic_words = 0;
    size_t letters = 0, high = 0;
    const auto end_word = [&] {
        if (high > 0 && high < letters)
            ++latin_words;
        else if (high == letters && letters >= 2)
            ++cyrillic_words;
        letters = high = 0;
    };
    for (const char c : document) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            ++letters;
            ++high;
        } else if (is_ascii_letter(byte)) {
            ++letters;
        } else if (letters > 0) {
            end_word();
        }
    }
    end_word();
    return latin_words > cyrillic_words;
}

std::string document_encoding(std::string_view declared, std::string_view document) {
    std::string name(declared);
    if (!name.empty()) {
        lower_case(name);
        return name;
    }
    const std::string detected = detect_charset(document);
    if (detected == "utf-16")
        return detected;
    if (is_utf8(document)) {
        const bool ascii = std::all_of(document.begin(), document.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        return ascii ? std::string() : std::string("utf-8");
    }
    // Mostly UTF-8 with some broken bytes: each of those shows as "?".
    if (detected == "utf-8")
        return detected;
    if (looks_latin(document))
        return "windows-1252";
    return detected.empty() ? std::string("windows-1251") : detected;
}

} // namespace orvik
