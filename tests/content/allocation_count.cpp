#include "allocation_count.h"

#include <cstdlib>
#include <new>

// The test program's own allocation functions: they count while a counter is alive.
namespace {
std::atomic<std::size_t>* active_total = nullptr;
}

void* operator new(std::size_t size) {
    if (auto* total = active_total)
        total->fetch_add(size, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace test_support {

allocation_count::allocation_count() {
    active_total = &bytes_;
}

allocation_count::~allocation_count() {
    active_total = nullptr;
}

} // namespace test_support
