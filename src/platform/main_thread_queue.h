#pragma once
// What other threads have the main thread do without waiting for it (log lines, status
// texts, finished downloads), run in the order it came. Whatever comes while the main thread
// is busy is taken in one posted call per event-loop turn, which holds the loop at most
// `slice` and leaves the rest to the next turn. What a thread must ask and wait for goes
// ahead of everything queued, and each such wait is counted by the dispatcher.

#include "platform/dispatcher.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class main_thread_queue : public std::enable_shared_from_this<main_thread_queue> {
public:
    static constexpr std::chrono::milliseconds default_slice{10};

    // Posted calls keep the queue alive; the dispatcher must outlive it.
    static std::shared_ptr<main_thread_queue> make(main_thread_dispatcher& dispatcher,
                                                   std::chrono::milliseconds slice = default_slice);

    // From any thread: `work` runs on the main thread after everything pushed before it.
    // Returns its place, for wait_for.
    std::uint64_t push(std::function<void()> work);
    // The same for several at once, taken in the same turn unless the slice ends first.
    std::uint64_t push_all(std::vector<std::function<void()>> works);
    // Not on the main thread: waits until the work at `place` has run or the queue closed.
    // Counted as a wait for the main thread when it had not run yet.
    void wait_for(std::uint64_t place);
    // A question whose answer is waited for later (see ask_ahead).
    class question;
    // From any thread: has `work` run on the main thread before anything queued (at once
    // where the main thread lends its part), and returns at once: the caller goes on and
    // waits for it only when it needs the answer.
    std::shared_ptr<question> ask_ahead(std::function<void()> work);
    // Waits until `asked` has run, counted as a wait for the main thread only when it had
    // not run yet. False when the queue closed first and it never will.
    bool wait_for(const std::shared_ptr<question>& asked);
    // ask_ahead and wait_for at once.
    bool ask(std::function<void()> work) { return wait_for(ask_ahead(std::move(work))); }
    // Main thread: drops what is queued and refuses what comes; waiters go on.
    void close();
    bool closed() const;

private:
    main_thread_queue(main_thread_dispatcher& dispatcher, std::chrono::milliseconds slice)
        : dispatcher_(dispatcher), slice_(slice) {}
    // Under mutex_: whether the caller must post a turn.
    bool turn_needed();
    void post_turn();
    void run_turn();
    // Runs what is queued, with `sliced` at most for a slice.
    void run_work(bool sliced);

    main_thread_dispatcher& dispatcher_;
    const std::chrono::milliseconds slice_;
    mutable std::mutex mutex_;
    std::condition_variable ran_changed_;
    void answer_questions(std::unique_lock<std::mutex>& lock);

    std::deque<std::function<void()>> queued_;
    std::deque<std::shared_ptr<question>> questions_;
    std::uint64_t pushed_ = 0;
    std::uint64_t ran_ = 0;
    bool turn_posted_ = false;
    bool closed_ = false;
};

class main_thread_queue::question {
    friend class main_thread_queue;
    std::function<void()> work;
    bool answered = false; // under the queue's mutex
};

} // namespace platform
