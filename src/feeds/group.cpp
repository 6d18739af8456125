/*
 * Converts a group between its XML element and its fields, with the colour written as a decimal
 * number.
 */
#include "feeds/group.h"

namespace orvik {

void group_t::read(const orvik::xml::node& element) {
    // A missing name leaves the field as it was, whereas a missing colour resets that field to -1.
    if (const auto name_attribute = element.find_attribute("name");
        name_attribute != element.attributes_end())
        name = name_attribute->value;
    const auto color_attribute = element.find_attribute("color");
    color = color_attribute != element.attributes_end()
                ? static_cast<std::int32_t>(color_attribute->as_int())
                : -1;
}

void group_t::write(orvik::xml::node& element) const {
    element.set_name(element_name());
    element.set_attr({"name", name});
    element.set_attr({"color", std::to_string(color)});
}

orvik::xml::node group_t::to_element() const {
    orvik::xml::node element;
    write(element);
    return element;
}

} // namespace orvik
