#pragma once
// Runs work on the main thread: posted work that the caller does not wait for, and the few
// calls whose answer a worker needs, which wait and are counted.

#include <atomic>
#include <cstdint>
#include <functional>

namespace platform {

class main_thread_dispatcher {
public:
    virtual ~main_thread_dispatcher() = default;
    // Runs `work` on the main thread and returns when it has run. Called on the main
    // thread itself, it runs `work` at once. The caller must hold no lock that the main
    // thread may wait for.
    virtual void call(const std::function<void()>& work) = 0;
    // Has `work` run on the main thread later and returns at once; from any thread, the
    // main thread included. Work still queued when the dispatcher goes is dropped.
    virtual void post(std::function<void()> work) = 0;
    virtual bool on_main_thread() const = 0;
    // Has the main thread look again at what it waits for (a worker ended, say); from any
    // thread. An event loop looks anyway.
    virtual void wake() {}

    // Where the main thread lends its part to waiting threads (see manual_dispatcher), runs
    // `work` at once on the calling thread and returns true; false elsewhere.
    virtual bool run_lent(const std::function<void()>& /*work*/) { return false; }

    // How many times another thread has waited for the main thread so far: every call(),
    // and each wait that goes around it.
    std::uint64_t blocking_calls() const { return blocking_calls_; }
    void count_blocking_call() { ++blocking_calls_; }

private:
    std::atomic<std::uint64_t> blocking_calls_{0};
};

} // namespace platform
