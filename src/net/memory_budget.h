#pragma once
// A counting gate over bytes, shared by the workers of a pool: a worker takes the memory a
// piece of work will need before starting it and gives it back afterwards, and waits while
// taking it would pass the limit. Turns come in the order asked, so a large amount is not
// kept waiting by a stream of small ones. Thread-safe.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace orvik {

class memory_budget {
public:
    explicit memory_budget(std::size_t limit) : limit_(limit) {}
    memory_budget(const memory_budget&) = delete;
    memory_budget& operator=(const memory_budget&) = delete;

    // Bytes taken from the budget; given back when it goes. Move-only.
    class share {
    public:
        share() = default;
        share(share&& other) noexcept;
        share& operator=(share&& other) noexcept;
        share(const share&) = delete;
        share& operator=(const share&) = delete;
        ~share() { give_back(); }
        std::size_t bytes() const { return bytes_; }
        // Gives back what the share holds beyond `bytes`.
        void shrink_to(std::size_t bytes) noexcept;

    private:
        friend class memory_budget;
        share(memory_budget* owner, std::size_t bytes) : owner_(owner), bytes_(bytes) {}
        void give_back() noexcept;

        memory_budget* owner_ = nullptr;
        std::size_t bytes_ = 0;
    };

    // Waits for this caller's turn and for `bytes` to fit beside what others hold; an amount
    // above the whole limit waits until nothing else is held (the caller should not ask for
    // one: it would pass the limit).
    share take(std::size_t bytes);

    std::size_t limit() const { return limit_; }
    // What the shares alive hold now.
    std::size_t held() const;
    // Callers waiting for their turn now.
    std::size_t waiting() const;
    // The most held at once so far.
    std::size_t most_held() const;

private:
    void give_back(std::size_t bytes) noexcept;

    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t held_ = 0;
    std::size_t most_held_ = 0;
    std::uint64_t next_ticket_ = 0;
    std::uint64_t serving_ = 0;
};

} // namespace orvik
