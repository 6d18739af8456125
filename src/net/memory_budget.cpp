/*
 * Admits callers in ticket order while the bytes held stay within the limit. take() draws a
 * ticket, sleeps until its turn and its room have come, then counts the bytes into a share, which
 * returns them when shrunk, overwritten or destroyed. A share keeps a plain pointer to its budget,
 * so the budget must outlive it.
 */
#include "net/memory_budget.h"

#include <algorithm>
#include <utility>

namespace orvik {

memory_budget::share::share(share&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

memory_budget::share& memory_budget::share::operator=(share&& other) noexcept {
    if (this != &other) {
        give_back();
        owner_ = std::exchange(other.owner_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void memory_budget::share::give_back() noexcept {
    if (owner_)
        owner_->give_back(bytes_);
    owner_ = nullptr;
    bytes_ = 0;
}

void memory_budget::share::shrink_to(std::size_t bytes) noexcept {
    if (!owner_ || bytes >= bytes_)
        return;
    owner_->give_back(bytes_ - bytes);
    bytes_ = bytes;
}

memory_budget::share memory_budget::take(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    changed_.wait(lock, [&] {
        // With a limit of 100 and 70 held, 30 fits and 31 waits. The min keeps the subtraction
        // from wrapping when an oversized amount is held.
        return ticket == serving_ && (held_ == 0 || bytes <= limit_ - std::min(held_, limit_));
    });
    held_ += bytes;
    most_held_ = std::max(most_held_, held_);
    ++serving_;
    // The next in line may fit beside this one.
    changed_.notify_all();
    return share(this, bytes);
}

void memory_budget::give_back(std::size_t bytes) noexcept {
    {
        const std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    // Wakes everyone, since only the holder of the serving ticket can go on.
    changed_.notify_all();
}

std::size_t memory_budget::held() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

std::size_t memory_budget::waiting() const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(next_ticket_ - serving_);
}

std::size_t memory_budget::most_held() const {
    const std::lock_guard lock(mutex_);
    return most_held_;
}

} // namespace orvik
