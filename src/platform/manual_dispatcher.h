#pragma once
// A dispatcher for programs without an event loop of their own (orvik-tool, tests): the
// thread that owns it runs queued work when it calls pump() or run_until().

#include "platform/dispatcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class manual_dispatcher final : public main_thread_dispatcher {
public:
    manual_dispatcher() : owner_(std::this_thread::get_id()) {}

    void call(const std::function<void()>& work) override;
    void post(std::function<void()> work) override;
    bool on_main_thread() const override {
        return std::this_thread::get_id() == owner_ || acting_for_ == this;
    }
    void wake() override;
    // While the owner lends its part (lend_until), runs `work` on the calling thread.
    bool run_lent(const std::function<void()>& work) override;

    // Runs every call queued so far; returns how many ran. Owner thread only.
    size_t pump();
    // Runs queued calls as they come until `done` says true or the time is up.
    bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // Like run_until, but while the owner waits it lends its part: a worker's call runs at
    // once on the worker itself, one at a time and never beside the owner, which takes its
    // part back before it looks at `done` or runs anything. Spares a waiting owner a wake-up
    // per call; only for an owner whose calls need no thread of their own (no window), and
    // a lent call that throws throws in the worker that made it.
    bool lend_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

private:
    struct pending_call {
        const std::function<void()>* work;
        bool finished = false;
        std::condition_variable done{}; // wakes only the caller of this call
    };

    bool wait_and_run(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      bool lend);

    std::thread::id owner_;
    // Held by whoever acts as the main thread while the owner lends its part.
    std::mutex part_;
    bool lending_ = false; // under mutex_; the owner waits without its part
    // The dispatcher whose part this thread holds on loan, if any.
    static thread_local const manual_dispatcher* acting_for_;
    std::mutex mutex_;
    std::condition_variable queued_; // wakes only the owner
    std::deque<pending_call*> queue_;
    std::deque<std::function<void()>> posted_;
    bool woken_ = false;
};

} // namespace platform
