#pragma once
// An allocator for the nodes of the element and attribute lists. A document is built as
// tens of thousands of small list nodes and freed all at once, so blocks are cut one
// after another from 64 KB chunks (the next node is usually already in the cache) and a
// chunk is given back as a whole once every block in it is free. Blocks freed singly are
// not reused before their chunk empties; a long-lived document that changes a lot keeps
// at most a few partly used chunks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace orvik::xml {

class chunk_arena {
public:
    static constexpr size_t chunk_size = 64 * 1024;

    // A block of `size` bytes (at most a few hundred), aligned for any object.
    static void* take(size_t size) {
        bump_state& state = thread_state();
        if (!state.chunk || state.next + size > state.end)
            state.start_chunk();
        void* block = state.next;
        state.next += size;
        ++state.cut;
        return block;
    }

    // Gives a block back, on any thread.
    static void give(void* block) {
        auto* owner = reinterpret_cast<chunk_header*>(reinterpret_cast<uintptr_t>(block) &
                                                      ~uintptr_t(chunk_size - 1));
        free_batch& batch = thread_batch();
        if (!batch.active) {
            release(owner, 1);
            return;
        }
        if (batch.chunk != owner) {
            batch.flush();
            batch.chunk = owner;
        }
        ++batch.count;
    }

    // Frees the empty chunks this thread keeps for its next document: after a large one, so
    // that many threads do not each keep what their largest took.
    static void free_spare_chunks() {
        spare_chunks& kept = spares();
        while (kept.count > 0)
            std::free(kept.chunks[--kept.count]);
    }

    // While one lives, the blocks this thread gives back are counted per chunk and taken
    // off the chunk's count at once when another chunk comes up or the batch ends: a
    // whole tree is freed with one atomic operation per chunk instead of one per node.
    // A chunk only lives longer for it. Batches do not nest.
    class batched_frees {
    public:
        batched_frees() { thread_batch().active = true; }
        ~batched_frees() {
            free_batch& batch = thread_batch();
            batch.flush();
            batch.active = false;
        }
        batched_frees(const batched_frees&) = delete;
        batched_frees& operator=(const batched_frees&) = delete;
    };

private:
    // While a thread cuts blocks from a chunk, the count holds a bias instead of the blocks
    // cut so far, so that cutting a block needs no atomic operation; when the chunk is
    // finished, the bias is exchanged for the number of blocks cut. Frees never bring the
    // biased count to zero, since no more blocks can be freed than were cut.
    static constexpr size_t cutting_bias = size_t(1) << 40;
    struct chunk_header {
        std::atomic<size_t> live{cutting_bias};
    };
    static constexpr size_t header_size = (sizeof(chunk_header) + alignof(std::max_align_t) - 1) /
                                          alignof(std::max_align_t) * alignof(std::max_align_t);

    // Empty chunks kept by a thread for its next document, so that reading feed after
    // feed does not hand memory back and forth with the system.
    struct spare_chunks {
        static constexpr size_t capacity = 64;
        void* chunks[capacity];
        size_t count = 0;
        ~spare_chunks() {
            while (count > 0)
                std::free(chunks[--count]);
        }
    };
    static spare_chunks& spares() {
        thread_local spare_chunks kept;
        return kept;
    }

    static void release(chunk_header* chunk, size_t blocks) {
        if (chunk->live.fetch_sub(blocks, std::memory_order_acq_rel) != blocks)
            return;
        chunk->~chunk_header();
        spare_chunks& kept = spares();
        if (kept.count < spare_chunks::capacity)
            kept.chunks[kept.count++] = chunk;
        else
            std::free(chunk);
    }

    static void* new_chunk() {
        spare_chunks& kept = spares();
        if (kept.count > 0)
            return kept.chunks[--kept.count];
        void* memory = std::aligned_alloc(chunk_size, chunk_size);
        if (!memory)
            throw std::bad_alloc();
        return memory;
    }

    struct bump_state {
        chunk_header* chunk = nullptr;
        char* next = nullptr;
        char* end = nullptr;
        size_t cut = 0; // blocks cut from the current chunk

        // The spare list must outlive this state: the thread's last chunk goes there when
        // the thread ends (thread-locals die in the reverse order of their construction).
        bump_state() { spares(); }
        void start_chunk() {
            void* memory = new_chunk();
            finish_chunk();
            chunk = new (memory) chunk_header;
            cut = 0;
            next = static_cast<char*>(memory) + header_size;
            end = static_cast<char*>(memory) + chunk_size;
        }
        void finish_chunk() {
            if (chunk)
                release(chunk, cutting_bias - cut);
            chunk = nullptr;
        }
        ~bump_state() { finish_chunk(); }
    };

    // Plain data, so that it exists on every thread without being built or destroyed.
    struct free_batch {
        chunk_header* chunk = nullptr;
        size_t count = 0;
        bool active = false;
        void flush() {
            if (chunk)
                release(chunk, count);
            chunk = nullptr;
            count = 0;
        }
    };
    static free_batch& thread_batch() {
        thread_local constinit free_batch batch;
        return batch;
    }

    static bump_state& thread_state() {
        thread_local bump_state state;
        return state;
    }
};

template <class T> struct pool_allocator {
    using value_type = T;
    static constexpr size_t block_size = (sizeof(T) + alignof(std::max_align_t) - 1) /
                                         alignof(std::max_align_t) * alignof(std::max_align_t);

    pool_allocator() = default;
    template <class U> pool_allocator(const pool_allocator<U>&) {}

    T* allocate(size_t count) {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (count == 1)
            return static_cast<T*>(chunk_arena::take(block_size));
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* pointer, size_t count) {
        if (count == 1)
            chunk_arena::give(pointer);
        else
            ::operator delete(pointer);
    }
    template <class U> bool operator==(const pool_allocator<U>&) const { return true; }
};

} // namespace orvik::xml
