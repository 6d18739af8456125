#include "net/thread_pool.h"

#include "content/ansi.h"
#include "content/texts.h"
#include "feeds/feed_node.h"

#include <algorithm>
#include <curl/curl.h>
#include <malloc.h>
#include <thread>

namespace orvik {
namespace {

// Workers abandoned at shutdown keep running until the process ends; they must never be
// deleted under their own feet, so they are kept here for good.
std::vector<sh_ptr<thread>>& abandoned_workers() {
    static auto* workers = new std::vector<sh_ptr<thread>>;
    return *workers;
}

constexpr int large_block_bytes = 1 << 20;

} // namespace

thread_pool::thread_pool(int worker_count, sh_lock_ptr<settings> app_settings, int time,
                         worker_factory make_worker)
    : app_settings(std::move(app_settings)), time(time), worker_count_(worker_count),
      wanted_count_(worker_count), make_worker_(std::move(make_worker)) {
    curl_global_init(CURL_GLOBAL_ALL);
    // Bodies and pages of megabytes come and go on every worker's thread. Left to itself the
    // allocator raises its mapping threshold after the first such block is freed and keeps
    // the later ones in per-thread heaps, which the process then holds on to; mapped blocks
    // go back to the system as soon as they are freed.
    mallopt(M_MMAP_THRESHOLD, large_block_bytes);
}

thread_pool::~thread_pool() {
    if (!shut_down_)
        shut_down(shutdown_limit, {});
    curl_global_cleanup();
}

void thread_pool::start() {
    if (all_finished()) {
        run_queued_ = queue_.size();
        run_done_ = 0;
        run_end_told = false;
        worker_count_ = wanted_count_;
    }
    make_sure_there_are_workers();
    for (auto& worker : workers_) {
        if (!worker->started())
            worker->start();
        else if (worker->suspended())
            worker->resume();
    }
}

void thread_pool::make_sure_there_are_workers() {
    join_retired_workers();
    // Fewer slots only at the start of a run, when every worker is finished.
    while (workers_.size() > static_cast<size_t>(worker_count_)) {
        retire(workers_.back());
        workers_.pop_back();
    }
    for (size_t index = 0; index < workers_.size(); ++index) {
        auto& slot = workers_[index];
        if (slot && !slot->finished())
            continue;
        retire(slot);
        slot = make_worker_(static_cast<int>(index), pool_ref());
    }
    while (workers_.size() < static_cast<size_t>(worker_count_))
        workers_.push_back(make_worker_(static_cast<int>(workers_.size()), pool_ref()));
}

void thread_pool::retire(const sh_ptr<thread>& worker) {
    if (worker && !worker->ended())
        retired_.push_back(worker); // deleting it now would wait for its thread
}

void thread_pool::join_retired_workers() {
    std::erase_if(retired_, [](const sh_ptr<thread>& worker) {
        if (!worker->ended())
            return false;
        worker->join();
        return true;
    });
}

void thread_pool::pause() {
    for (auto& worker : workers_)
        if (worker && worker->started() && !worker->finished())
            worker->suspend();
}

void thread_pool::stop(bool report) {
    for (auto& worker : workers_) {
        if (!worker)
            continue;
        try {
            worker->report_finish = report;
            if (worker->transfer && !worker->finished())
                worker->terminate();
        } catch (...) {
            // One worker that cannot be told must not keep the others running.
        }
    }
}

void thread_pool::enqueue(platform::tree_node* node) {
    if (!node)
        return;
    if (!record_of(*node)) {
        // Nothing records its state: the queue itself says whether it waits.
        if (std::find(queue_.begin(), queue_.end(), node) == queue_.end()) {
            ++run_queued_;
            queue_.push_back(node);
        }
        return;
    }
    const feed_state state = feed_state_of(*node);
    if (state == feed_state::downloading || state == feed_state::queued)
        return;
    ++run_queued_;
    queue_.push_back(node);
    set_feed_state(*node, feed_state::queued);
}

void thread_pool::enqueue_tree(platform::tree_node* node) {
    if (!node)
        return;
    const feed_t* record = record_of(*node);
    if (record && (is_folder(*record) || shows_paused(*record))) {
        for (size_t index = 0; index < node->child_count(); ++index)
            enqueue_tree(node->child(index));
        return;
    }
    enqueue(node);
}

void thread_pool::clear_queue() {
    run_queued_ -= std::min(run_queued_, queue_.size());
    queue_.clear();
}

bool thread_pool::remove_from_queue(const platform::tree_node* node) {
    const auto found = std::find(queue_.begin(), queue_.end(), node);
    if (found == queue_.end())
        return false;
    queue_.erase(found);
    if (run_queued_ > 0)
        --run_queued_;
    return true;
}

bool thread_pool::queue_empty() const {
    return queue_.empty();
}

size_t thread_pool::queue_size() const {
    return queue_.size();
}

platform::tree_node* thread_pool::next_node() {
    auto_lock lock(queue_lock_);
    if (queue_.empty())
        return nullptr;
    auto* node = queue_.front();
    queue_.pop_front();
    return node;
}

void thread_pool::set_worker_count(int count) {
    wanted_count_ = count;
    if (all_finished())
        worker_count_ = count;
}

void thread_pool::feed_done() {
    ++run_done_;
}

std::string thread_pool::progress_text() const {
    const size_t queued = std::max(run_queued_, run_done_);
    return std::to_string(run_done_) + tr_text("net", " из ") + std::to_string(queued);
}

bool thread_pool::all_finished() const {
    return std::all_of(workers_.begin(), workers_.end(),
                       [](const sh_ptr<thread>& worker) { return !worker || worker->finished(); });
}

void thread_pool::shut_down(std::chrono::milliseconds limit,
                            const std::function<void()>& while_waiting) {
    if (shut_down_)
        return;
    shut_down_ = true;
    std::vector<sh_ptr<thread>> running;
    std::shared_ptr<pool_service> shared;
    {
        auto_lock lock(pool_lock_);
        exiting = true;
        shared = std::move(service);
        clear_queue(); // nothing is fetched once the program ends
        if (!all_finished())
            stop(false);
        for (auto& worker : workers_)
            if (worker && worker->started())
                running.push_back(worker);
        running.insert(running.end(), retired_.begin(), retired_.end());
        retired_.clear();
    }
    // Without the pool lock: the workers need it to leave their runs, and a worker waiting
    // for the window to show its news must go on.
    if (shared)
        shared->shut_down();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline &&
           !std::all_of(running.begin(), running.end(),
                        [](const sh_ptr<thread>& worker) { return worker->ended(); })) {
        if (while_waiting)
            while_waiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (auto& worker : running) {
        if (worker->ended()) {
            worker->join();
        } else {
            worker->detach();
            abandoned_workers().push_back(worker);
        }
    }
    running.clear();
    auto_lock lock(pool_lock_);
    workers_.clear();
}

} // namespace orvik
