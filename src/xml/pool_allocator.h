#pragma once
// An allocator for the nodes of the element and attribute lists. Documents are built and
// freed as tens of thousands of small list nodes; taking them from per-thread free lists
// of fixed-size blocks instead of malloc roughly halves the time to read a feed. Blocks
// are kept for reuse by the thread that frees them and never go back to the system.

#include <cstddef>
#include <new>
#include <vector>

namespace orvikxml {

template <size_t block_size> class block_pool {
public:
    static void* take() {
        auto& pool = instance();
        if (!pool.free_) {
            pool.refill();
        }
        free_block* block = pool.free_;
        pool.free_ = block->next;
        // Freed blocks come back in no particular order; fetch the next one while the
        // caller fills this one, instead of stalling on it at the next allocation.
        __builtin_prefetch(pool.free_, 1);
        return block;
    }

    static void give(void* pointer) {
        auto& pool = instance();
        auto* block = static_cast<free_block*>(pointer);
        block->next = pool.free_;
        pool.free_ = block;
    }

private:
    struct free_block {
        free_block* next;
    };
    static constexpr size_t blocks_per_chunk = 64 * 1024 / block_size;

    static block_pool& instance() {
        thread_local block_pool pool;
        return pool;
    }

    void refill() {
        auto* chunk = static_cast<char*>(::operator new(blocks_per_chunk* block_size));
        for (size_t i = blocks_per_chunk; i-- > 0;) {
            auto* block = reinterpret_cast<free_block*>(chunk + i * block_size);
            block->next = free_;
            free_ = block;
        }
    }

    free_block* free_ = nullptr;
};

template <class T> struct pool_allocator {
    using value_type = T;
    static constexpr size_t block_size = (sizeof(T) + alignof(std::max_align_t) - 1) /
                                         alignof(std::max_align_t) * alignof(std::max_align_t);

    pool_allocator() = default;
    template <class U> pool_allocator(const pool_allocator<U>&) {}

    T* allocate(size_t count) {
        if (count == 1)
            return static_cast<T*>(block_pool<block_size>::take());
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* pointer, size_t count) {
        if (count == 1)
            block_pool<block_size>::give(pointer);
        else
            ::operator delete(pointer);
    }
    template <class U> bool operator==(const pool_allocator<U>&) const { return true; }
};

} // namespace orvikxml
