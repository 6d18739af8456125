#pragma once
// The time as the program reads it. Whatever reads or stamps a date takes a clock, so that
// tests can set the time.

#include <chrono>

namespace orvik {

class clock {
public:
    using time_point = std::chrono::system_clock::time_point;
    virtual ~clock() = default;
    virtual time_point now() const = 0;
};

// The system's clock; stateless, shared by whoever is handed no other.
const clock& system_time();

// A clock that shows what it was set to; for tests. Not thread-safe against set().
class fixed_clock final : public clock {
public:
    explicit fixed_clock(time_point at = {}) : at_(at) {}
    time_point now() const override { return at_; }
    void set(time_point at) { at_ = at; }

private:
    time_point at_;
};

} // namespace orvik
