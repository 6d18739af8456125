#include "net/thread.h"

#include "net/thread_pool.h"

namespace orvik {

thread::thread(int index, lock_ref<thread_pool> pool)
    : index(index), transfer(new orvikcurl), pool(pool) {
    if (pool.get()) {
        proxy_lock_ptr<thread_pool> locked(pool);
        timeout = locked->time;
    }
}

thread::~thread() {
    terminate();
    if (thread_.joinable())
        thread_.join();
}

void thread::start() {
    if (started_.exchange(true))
        return;
    thread_ = std::thread([this] { thread_main(); });
}

void thread::suspend() {
    std::lock_guard lock(mutex_);
    suspended_ = true;
}

void thread::resume() {
    {
        std::lock_guard lock(mutex_);
        suspended_ = false;
    }
    resumed_.notify_all();
}

void thread::terminate() {
    {
        std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    resumed_.notify_all();
}

bool thread::suspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

bool thread::holding() const {
    std::lock_guard lock(mutex_);
    return holding_;
}

bool thread::checkpoint() {
    std::unique_lock lock(mutex_);
    // Stays false when the wait below would return at once.
    holding_ = suspended_ && !terminated_;
    // The condition is tested again after each wake-up, so a stray one, or a resume() that came
    // before the wait, does no harm.
    resumed_.wait(lock, [this] { return !suspended_ || terminated_; });
    holding_ = false;
    return !terminated_;
}

void thread::join() {
    if (thread_.joinable())
        thread_.join();
}

void thread::detach() {
    if (thread_.joinable())
        thread_.detach();
}

void thread::thread_main() {
    idle = false;
    try {
        run();
    } catch (...) {
        // The run guards its own work; whatever escapes only ends the run.
    }
    // A worker runs once: leaving the run is its own stop request.
    terminate();
    idle = true;
    try {
        run_ended();
    } catch (...) {
    }
    // Woken first: once the owner sees the end it may destroy the dispatcher, so the end is
    // the last thing this thread touches (an owner woken early looks again soon after).
    if (platform::main_thread_dispatcher* waiting = waiting_for_end())
        waiting->wake();
    ended_ = true;
}

} // namespace orvik
