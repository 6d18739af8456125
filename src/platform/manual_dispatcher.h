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
    bool on_main_thread() const override { return std::this_thread::get_id() == owner_; }
    void wake() override;

    // Runs every call queued so far; returns how many ran. Owner thread only.
    size_t pump();
    // Runs queued calls as they come until `done` says true or the time is up.
    bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

private:
    struct pending_call {
        const std::function<void()>* work;
        bool finished = false;
        std::condition_variable done; // wakes only the caller of this call
    };

    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable queued_; // wakes only the owner
    std::deque<pending_call*> queue_;
    std::deque<std::function<void()>> posted_;
    bool woken_ = false;
};

} // namespace platform
