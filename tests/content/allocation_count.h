#pragma once
// Counts the bytes that operator new hands out while it lives, on every thread; one at a time.
// A step count for tests of algorithms that must not copy their input again and again.

#include <atomic>
#include <cstddef>

namespace test_support {

class allocation_count {
public:
    allocation_count();
    ~allocation_count();
    allocation_count(const allocation_count&) = delete;
    allocation_count& operator=(const allocation_count&) = delete;

    std::size_t bytes() const { return bytes_.load(); }

private:
    std::atomic<std::size_t> bytes_{0};
};

} // namespace test_support
