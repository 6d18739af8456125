#pragma once
// One attribute of an element: a name and a value, both raw 8-bit text.

#include "xml/text.h"

#include <string>
#include <string_view>

namespace orvik::xml {

// What is cut from both ends of an attribute's value, its quotes among it.
inline constexpr std::string_view attribute_value_trim = " \t\"'\n";

// Calls take(name, value) for each attribute of a start tag's attribute text, in order and
// without copying: each quoted value ends a piece, whose name is what stands before its
// first '=' (a piece without one gives an empty name and value). What an element's
// attribute list holds after parse_attributes is exactly this.
template <class Take> void for_each_attribute(std::string_view text, Take&& take) {
    size_t piece_start = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!quote) {
            if (c == '"' || c == '\'')
                quote = c;
            continue;
        }
        if (c != quote)
            continue;
        const auto piece = text.substr(piece_start, i - piece_start);
        const auto equals = piece.find('=');
        if (equals == std::string_view::npos)
            take(std::string_view(), std::string_view());
        else
            take(trimmed_view(piece.substr(0, equals), blanks),
                 trimmed_view(piece.substr(equals + 1), attribute_value_trim));
        piece_start = i + 1;
        quote = 0;
    }
}

struct attribute {
    std::string name;
    std::string value;

    attribute() = default;
    attribute(std::string name_, std::string value_)
        : name(std::move(name_)), value(std::move(value_)) {}

    // The value read like C's atol: leading blanks, a sign, digits; no digits give 0.
    long as_int() const;
    bool as_bool() const { return value == "true"; }

    void set(int number) { value = std::to_string(number); }
    void set(long number) { value = std::to_string(number); }
    void set(bool flag) { value = flag ? "true" : "false"; }
    void set(const char* text) { value = text; }
    void set(std::string text) { value = std::move(text); }

    // Whether storing the given value would change what the attribute says.
    bool differs(int number) const { return as_int() != number; }
    bool differs(long number) const { return as_int() != number; }
    bool differs(bool flag) const { return flag ? value != "true" : value == "true"; }
    bool differs(const char* text) const { return value != text; }
    bool differs(const std::string& text) const { return value != text; }
};

} // namespace orvik::xml
