/*
 * Trims strings and converts file bytes between CR LF and LF line ends. Both file readers share
 * one raw byte loop, and the text-mode one then cuts and compacts what it loaded. The in-memory
 * conversion down to LF instead reports damage. Both compact in place with a write index that
 * never passes the read index.
 */
#include "xml/text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::xml {

// The result points into the storage of s and is valid only as long as that is; it is empty when s
// holds nothing but the given characters.
std::string_view trimmed_view(std::string_view s, std::string_view characters) {
    const auto first = s.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(characters);
    return s.substr(first, last - first + 1);
}

void trim(std::string& s, std::string_view characters) {
    const auto first = s.find_first_not_of(characters);
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    // Cutting the tail first keeps `first` valid and leaves fewer characters to shift.
    s.erase(s.find_last_not_of(characters) + 1);
    s.erase(0, first);
}

std::string trimmed(std::string_view s, std::string_view characters) {
    return std::string(trimmed_view(s, characters));
}

namespace {

bool read_all(const std::string& path, std::string& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string data;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        data.append(chunk, got);
    std::fclose(file);
    out = std::move(data);
    return true;
}

} // namespace

bool read_file(const std::string& path, std::string& out) {
    return read_all(path, out);
}

bool read_text_file(const std::string& path, std::string& out) {
    std::string data;
    if (!read_all(path, data))
        return false;
    if (const auto eof = data.find('\x1a'); eof != std::string::npos)
        data.erase(eof);
    // From one carriage return to the next, in runs: most files hold few or none.
    size_t to = 0;
    size_t from = 0;
    while (from < data.size()) {
        size_t cr = data.find('\r', from);
        if (cr == std::string::npos)
            cr = data.size();
        if (to != from)
            std::copy(data.begin() + from, data.begin() + cr, data.begin() + to);
        to += cr - from;
        if (cr == data.size())
            break;
        // Only a CR directly before LF is dropped. For "a\r\nb\rc" the runs "a", "\nb" and "c" are
        // joined to "a\nb\rc"; a CR as the last byte stays too.
        if (cr + 1 == data.size() || data[cr + 1] != '\n')
            data[to++] = '\r';
        from = cr + 1;
    }
    data.resize(to);
    out = std::move(data);
    return true;
}

bool from_text_mode(std::string& data) {
    bool whole = true;
    const size_t eof = data.find('\x1a');
    // The check starts at the first byte 26, so if text follows that one, nothing is cut and later
    // ones become blanks as well.
    if (eof != std::string::npos && data.find_first_not_of(" \t\r\n\x1a", eof) == std::string::npos)
        data.erase(eof);
    size_t to = 0;
    for (size_t from = 0; from < data.size(); ++from) {
        char c = data[from];
        if (c == '\r' && from + 1 < data.size() && data[from + 1] == '\n')
            continue;
        if (c == '\0' || c == '\x1a') {
            whole = false;
            c = ' ';
        }
        data[to++] = c;
    }
    data.resize(to);
    return whole;
}

std::string to_text_mode(std::string_view text) {
    std::string out;
    // The extra sixteenth is room for one CR per 16 bytes; with shorter lines the string simply
    // grows.
    out.reserve(text.size() + text.size() / 16);
    size_t start = 0;
    for (size_t lf; (lf = text.find('\n', start)) != std::string_view::npos; start = lf + 1) {
        out.append(text, start, lf - start);
        out += "\r\n";
    }
    // Adds what follows the last LF, which is nothing when the text ends in one.
    out.append(text, start);
    return out;
}

} // namespace orvik::xml
