#pragma once
// One attribute of an element: a name and a value, both raw 8-bit text.

#include <string>

namespace orvik::xml {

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
