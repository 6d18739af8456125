#pragma once
// Base of records that read themselves from one element and write themselves to one.

#include "xml/node.h"

#include <string>

namespace orvik {

class serializable {
public:
    explicit serializable(std::string element_name) : element_name_(std::move(element_name)) {}
    virtual ~serializable() = default;

    const std::string& element_name() const { return element_name_; }
    virtual void read(const orvik::xml::node& element) = 0;
    // Names the element and sets the record's attributes on it.
    virtual void write(orvik::xml::node& element) const = 0;

private:
    std::string element_name_;
};

} // namespace orvik
