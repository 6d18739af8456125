#include "platform/manual_dispatcher.h"

#include <algorithm>

namespace platform {

// Separate for each thread, so a worker on loan passes on_main_thread() without making other
// workers pass it.
thread_local const manual_dispatcher* manual_dispatcher::acting_for_ = nullptr;

void manual_dispatcher::call(const std::function<void()>& work) {
    if (on_main_thread()) {
        work();
        return;
    }
    count_blocking_call();
    if (run_lent(work))
        return;
    pending_call pending{&work, false, {}};
    std::unique_lock lock(mutex_);
    queue_.push_back(&pending);
    queued_.notify_one();
    pending.done.wait(lock, [&] { return pending.finished; });
}

void manual_dispatcher::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    queued_.notify_one();
}

void manual_dispatcher::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    queued_.notify_one();
}

size_t manual_dispatcher::pump() {
    size_t ran = 0;
    for (;;) {
        std::unique_lock lock(mutex_);
        // Posted work goes before waiting calls. The lock is dropped while work runs, so the work
        // may itself post; what it posts is run by this same loop.
        if (!posted_.empty()) {
            const std::function<void()> work = std::move(posted_.front());
            posted_.pop_front();
            lock.unlock();
            work();
            ++ran;
            continue;
        }
        if (queue_.empty())
            return ran;
        pending_call* next = queue_.front();
        queue_.pop_front();
        lock.unlock();
        // The caller waits for `finished`, also when the work throws.
        struct finish_on_exit {
            manual_dispatcher& self;
            pending_call& call;
            ~finish_on_exit() {
                // The notice is sent under the lock: otherwise the caller could see `finished`,
                // return and destroy the condition variable before it is notified.
                std::lock_guard relock(self.mutex_);
                call.finished = true;
                call.done.notify_one();
            }
        } finish{*this, *next};
        (*next->work)();
        ++ran;
    }
}

bool manual_dispatcher::run_lent(const std::function<void()>& work) {
    {
        std::lock_guard lock(mutex_);
        if (!lending_)
            return false;
    }
    std::unique_lock part(part_);
    {
        // The owner may have taken its part back and left meanwhile.
        std::lock_guard lock(mutex_);
        // True here means the owner is waiting and cannot go on until part_ is released. When
        // false, call() falls back to the queue.
        if (!lending_)
            return false;
    }
    struct acting {
        explicit acting(const manual_dispatcher* dispatcher) { acting_for_ = dispatcher; }
        ~acting() { acting_for_ = nullptr; }
    } as_owner(this);
    work();
    return true;
}

bool manual_dispatcher::run_until(const std::function<bool()>& done,
                                  std::chrono::milliseconds limit) {
    return wait_and_run(done, limit, false);
}

bool manual_dispatcher::lend_until(const std::function<bool()>& done,
                                   std::chrono::milliseconds limit) {
    return wait_and_run(done, limit, true);
}

bool manual_dispatcher::wait_and_run(const std::function<bool()>& done,
                                     std::chrono::milliseconds limit, bool lend) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + limit;
    // The owner's part, held whenever it runs anything (lending only).
    std::unique_lock part(part_, std::defer_lock);
    if (lend)
        part.lock();
    for (;;) {
        pump();
        // Asked after a pump and before the time check, so even a limit of 0 runs what is queued
        // and asks once.
        if (done())
            return true;
        const auto now = clock::now();
        if (now >= deadline)
            return false;
        // Wake for queued calls and wake(), and now and then for a `done` that changed
        // without either.
        std::unique_lock lock(mutex_);
        if (lend) {
            // Set before part_ is released, so a worker that gets the part finds it lent.
            lending_ = true;
            part.unlock();
        }
        // With a limit of 25 ms and no work, the waits end at about 10, 20 and 25 ms.
        queued_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(10)),
                           [&] { return !queue_.empty() || !posted_.empty() || woken_; });
        woken_ = false;
        if (lend) {
            // A lent call under way ends before the owner goes on.
            lock.unlock();
            part.lock();
            lock.lock();
            lending_ = false;
        }
    }
}

} // namespace platform
