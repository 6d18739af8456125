#pragma once
// Base of a download worker: one run on a thread of its own, created suspended, with a
// stop request and pause/resume at the safe points the run chooses. The download worker
// derives from it and supplies run(); the pool only uses what is declared here.

#include "core/locking.h"
#include "net/orvikcurl.h"
#include "platform/dispatcher.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvik {

class thread_pool;

class thread {
public:
    // Created suspended: nothing runs until start(). Copies the connect time-out from the
    // pool (taking the pool lock), 60000 ms without a pool, and creates the transfer wrapper.
    thread(int index, lock_ref<thread_pool> pool);
    // Asks the run to stop and waits for it; a pool releases only workers whose run ended.
    virtual ~thread();
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    // Begins the run on a new thread; does nothing the second time (a worker runs once).
    void start();
    // The run holds still at its next checkpoint() until resume() or terminate().
    void suspend();
    void resume();
    // Sets the stop request; also wakes a suspended run so that it can see the request.
    void terminate();

    bool started() const { return started_; }
    bool suspended() const;
    // The run is held at a checkpoint, suspended: it takes nothing until resumed.
    bool holding() const;
    bool terminated() const { return terminated_; }
    // Asked to stop and out of its run: the pool may replace it.
    bool finished() const { return terminated_ && idle; }
    // The thread has done everything, end-of-run handler included: join() returns at once.
    bool ended() const { return ended_; }
    // Waits for the thread; only for a started worker, never from its own thread.
    void join();
    // Leaves the thread running on its own; for a worker abandoned at shutdown.
    void detach();

    const int index;
    // True before and after the run, false during it.
    std::atomic<bool> idle{true};
    // Whether the end-of-run handler reports the finished download to the tray icon.
    std::atomic<bool> report_finish{true};
    sh_ptr<orvikcurl> transfer;
    lock_ref<thread_pool> pool;
    int timeout = 60000; // connect time-out in milliseconds

protected:
    // The worker's job; runs once on the worker's thread. Failures that escape are caught.
    virtual void run() = 0;
    // Runs on the worker's thread after the run has left and the worker counts as finished.
    virtual void run_ended() {}
    // Whom to wake once ended() turns true: after that the worker may be gone at any moment,
    // so this is asked before.
    virtual platform::main_thread_dispatcher* waiting_for_end() const { return nullptr; }
    // A safe point of the run: holds while suspended; false once a stop was requested.
    bool checkpoint();

private:
    void thread_main();

    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    bool suspended_ = false;
    bool holding_ = false;
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> ended_{false};
};

} // namespace orvik
