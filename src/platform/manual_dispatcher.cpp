#include "platform/manual_dispatcher.h"

#include <algorithm>

namespace platform {

void manual_dispatcher::call(const std::function<void()>& work) {
    if (on_main_thread()) {
        work();
        return;
    }
    pending_call pending{&work};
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
                std::lock_guard relock(self.mutex_);
                call.finished = true;
                call.done.notify_one();
            }
        } finish{*this, *next};
        (*next->work)();
        ++ran;
    }
}

bool manual_dispatcher::run_until(const std::function<bool()>& done,
                                  std::chrono::milliseconds limit) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + limit;
    for (;;) {
        pump();
        if (done())
            return true;
        const auto now = clock::now();
        if (now >= deadline)
            return false;
        // Wake for queued calls and wake(), and now and then for a `done` that changed
        // without either.
        std::unique_lock lock(mutex_);
        queued_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(10)),
                           [&] { return !queue_.empty() || !posted_.empty() || woken_; });
        woken_ = false;
    }
}

} // namespace platform
