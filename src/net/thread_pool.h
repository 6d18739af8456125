#pragma once
// The download workers and their queue of feed tree nodes, with the few values the workers
// share with the main window. One pool lives for the whole run; it is reached through
// pool_ref(), under the pool lock. The pool owns the process-wide libcurl initialisation.

#include "core/locking.h"
#include "core/settings.h"
#include "net/memory_budget.h"
#include "net/thread.h"
#include "platform/tree_node.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

// What the workers of a pool share beyond its queue (say, their batch of stored files and
// the news on its way to the main thread): made by the first worker that needs it, ended
// by the pool's shut_down before anything it refers to goes.
class pool_service {
public:
    virtual ~pool_service() = default;
    // Main thread: the program ends; nothing more is shown, what is stored stays.
    virtual void shut_down() = 0;
};

class thread_pool {
public:
    // Makes a suspended worker for slot `index` linked to the pool.
    using worker_factory =
        std::function<sh_ptr<thread>(int index, const lock_ref<thread_pool>& pool)>;

    // Initialises libcurl for the whole process.
    thread_pool(int worker_count, sh_lock_ptr<settings> app_settings, int time,
                worker_factory make_worker);
    // Shuts down (see shut_down) if that has not happened, then ends libcurl.
    ~thread_pool();
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    // The pool with the lock that guards it; every use but next_node() holds that lock.
    lock_ref<thread_pool> pool_ref() { return {this, &pool_lock_}; }

    // Creates the workers at the first start and replaces finished ones later, then starts
    // the new workers and resumes paused ones. A start with every worker finished begins a
    // new run: its feeds are those queued now and those queued later.
    void start();
    // Pauses every running worker at its next safe point.
    void pause();
    // Sets each worker's report_finish and asks every unfinished one to stop (a paused one
    // wakes up to do so). A failure with one worker does not keep the others running.
    void stop(bool report);

    // Appends the node and shows it queued, unless it is queued or downloading.
    void enqueue(platform::tree_node* node);
    // A folder or a paused feed: its subtree in tree order; anything else: enqueue(node).
    void enqueue_tree(platform::tree_node* node);
    // Empties the queue; the nodes keep their images.
    void clear_queue();
    // Takes `node` out of the queue; false when it was not there. Its image stays.
    bool remove_from_queue(const platform::tree_node* node);
    bool queue_empty() const;
    size_t queue_size() const;
    // Takes the front of the queue under the queue lock (inside the pool lock); null when empty.
    platform::tree_node* next_node();

    // At once while every worker is finished, otherwise when the next run starts: a run
    // keeps the workers it began with.
    void set_worker_count(int count);
    // The count in effect.
    int worker_count() const { return worker_count_; }
    // Every slot empty or holding a finished worker (true without slots).
    bool all_finished() const;
    bool updated() const { return updated_flag; }
    // One more feed of the run was downloaded, or skipped for want of an address.
    void feed_done();
    // How far the run is: "N из M", feeds done of feeds queued in this run.
    std::string progress_text() const;
    const std::vector<sh_ptr<thread>>& workers() const { return workers_; }

    // Ends the run of every worker: exiting flag on, queue emptied, stop(false), then waits
    // without the pool lock, calling `while_waiting` (say, to serve the workers' calls into
    // the main thread) until each run has ended or `limit` has passed. A worker still running
    // then is left to the end of the process, detached and never deleted. Main thread only;
    // the caller must not hold the pool lock.
    void shut_down(std::chrono::milliseconds limit, const std::function<void()>& while_waiting);

    // Shared with the workers, under the pool lock.
    bool updated_flag = false;          // a worker stored a document with new items
    std::atomic<bool> exiting{false};   // shutting down: workers make no calls into the UI
    sh_lock_ptr<settings> app_settings; // the workers read their settings through it
    std::int64_t total_bytes = 0;       // bytes of every download of the run
    std::int64_t documents_parsed = 0;  // by the workers, each downloaded document once
    platform::tree_node* displayed_node = nullptr; // the node the main window shows
    std::shared_ptr<pool_service> service;         // see pool_service
    bool run_end_told = false; // the run's end was shown (once, by the last worker)
    int time = 60000;          // connect time-out in milliseconds for workers created from now on
    // The big buffers of a refresh, bounded whatever the number of workers and documents,
    // so that together they stay within 512 MB beside the feed tree and the log. Not under
    // the pool lock.
    // A body being received holds room for the largest one a transfer may bring, and keeps
    // what it turned out to need until its document is stored.
    static constexpr std::size_t transfer_memory_limit = std::size_t(192) << 20;
    memory_budget transfer_memory{transfer_memory_limit};
    // Parsing a document and making its page: a worker takes its document's share before
    // parsing it and waits while the others hold too much. The two budgets are apart, so a
    // worker holding its body while it waits to parse never keeps a transfer from ending.
    static constexpr std::size_t parse_memory_limit = std::size_t(320) << 20;
    memory_budget parse_memory{parse_memory_limit};
    // How long the destructor waits for the runs to end when shut_down was not called.
    std::chrono::milliseconds shutdown_limit{30000};

private:
    void make_sure_there_are_workers();
    void join_retired_workers();
    void retire(const sh_ptr<thread>& worker);

    // Declared first so that they outlive everything that may still use them.
    critical_section queue_lock_;
    critical_section pool_lock_;
    int worker_count_;
    int wanted_count_;
    std::vector<sh_ptr<thread>> workers_;
    // Replaced workers whose thread was still on its way out (say, in its end-of-run call
    // into the main thread); joined once they have ended.
    std::vector<sh_ptr<thread>> retired_;
    std::deque<platform::tree_node*> queue_;
    worker_factory make_worker_;
    bool shut_down_ = false;
    size_t run_queued_ = 0;
    size_t run_done_ = 0;
};

} // namespace orvik
