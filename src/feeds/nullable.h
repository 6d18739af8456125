#pragma once
// A value with a flag telling whether it was ever set. Feed records keep every attribute
// of the feed list in one, so that an attribute the file never had stays absent.

#include <string>
#include <utility>

namespace orvik {

template <class T> class nullable {
public:
    nullable() = default;
    nullable(T value) : value_(std::move(value)), set_(true) {}
    nullable& operator=(T value) {
        value_ = std::move(value);
        set_ = true;
        return *this;
    }

    bool is_set() const { return set_; }
    // The value; the default value of T when unset.
    const T& value() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    void reset() {
        value_ = T();
        set_ = false;
    }

    // Set to anything but an empty value: what gets written back to a file.
    bool has_content() const { return set_ && !value_.empty(); }
    bool operator==(const T& other) const { return set_ && value_ == other; }

private:
    T value_{};
    bool set_ = false;
};

using nullable_string = nullable<std::string>;

} // namespace orvik
