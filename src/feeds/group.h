#pragma once
// A named colour that feeds of the list can refer to; kept in the list's head as
// <group name="Work" color="255" />.

#include "feeds/serializable.h"

#include <cstdint>
#include <string>

namespace orvik {

class group_t : public serializable {
public:
    group_t() : serializable("group") {}
    explicit group_t(const orvik::xml::node& element) : group_t() { read(element); }

    // "name" when present; "color" read as a number when present, else -1.
    void read(const orvik::xml::node& element) override;
    void write(orvik::xml::node& element) const override;
    // A new "group" element filled by write.
    orvik::xml::node to_element() const;

    // In the window system's encoding (0x00BBGGRR); -1 when not given.
    std::int32_t color = -1;
    std::string name;
};

} // namespace orvik
