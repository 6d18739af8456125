// The worker pool with workers that take nodes like the download worker does, on real
// threads, without network.

#include "feed_states.h"
#include "net/thread_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/manual_dispatcher.h"
#include "platform/tree_view.h"

namespace {

using namespace std::chrono_literals;
using orvik::lock_ref;
using orvik::proxy_lock_ptr;
using orvik::thread_pool;
using platform::tree_node;

// Test workers take nodes from a real pool and record what they do in a plan shared with the test
// thread. A test fills the queue, starts the pool and steers the workers through the plan: a slow
// node holds its worker until the release, so the pool can be paused, stopped, restarted or shut
// down at a known moment. Because the workers run on threads of their own, the tests wait for a
// state by polling against a deadline. The plan has to outlive the workers.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // The condition is tried before the clock, so something already true passes whatever the
        // limit. The limit bounds the polling; it cannot interrupt a condition that blocks.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// What the workers of one test do and what they did.
struct scenario {
    // Shared by the workers and the test thread. The three functions below lock it themselves, so
    // they must not be called by a thread that already holds it.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, tree_node*>> taken; // (worker index, node) in order of taking
    std::set<tree_node*> slow_nodes;               // held until released
    // A node is in here from the moment it is taken until its work ends, including the time it is
    // held as slow or waits for the main thread.
    std::set<tree_node*> in_progress;
    bool released = false;
    bool ignore_stop = false; // a slow node waits for the release even after a stop request
    // Work that a node's worker has the main thread run. It needs the dispatcher to be set before
    // the pool starts.
    std::map<tree_node*, std::function<void()>> main_thread_calls;
    platform::manual_dispatcher* dispatcher = nullptr;

    // The flag stays set, so slow nodes taken later are not held either unless a test clears it
    // again.
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool busy_with(tree_node* node) {
        std::lock_guard lock(mutex);
        return in_progress.contains(node);
    }
    // Returns a copy made under the lock, so the caller can sort or compare it while workers go on
    // adding entries.
    std::vector<tree_node*> nodes_taken() {
        std::lock_guard lock(mutex);
        std::vector<tree_node*> nodes;
        for (const auto& entry : taken)
            nodes.push_back(entry.second);
        return nodes;
    }
};

class test_worker : public orvik::thread {
public:
    test_worker(int index, const lock_ref<thread_pool>& pool, scenario& plan)
        : thread(index, pool), plan_(plan) {}
    // The join belongs in this class: run is virtual and uses plan_, so the thread must have ended
    // before this part of the object is destroyed.
    ~test_worker() override { join(); }

protected:
    // The download worker's loop: test the queue and take a node under the pool lock, work
    // on it without any lock, add to the shared counter under the lock.
    void run() override {
        // A pause or a stop takes effect here, between two nodes, when the worker has no lock and
        // no node in hand. A paused worker therefore loses nothing from the queue.
        while (checkpoint()) {
            tree_node* node = nullptr;
            {
                proxy_lock_ptr<thread_pool> locked(pool);
                // The test and the taking share one lock; otherwise another worker could take the
                // last node in between. An empty queue ends this worker for good, and only a new
                // start brings another.
                if (locked->queue_empty())
                    return;
                node = locked->next_node();
            }
            // Without a node there is nothing to work on, so the loop goes back to the checkpoint.
            if (!node)
                continue;
            if (!work_on(node))
                return; // abandoned at shutdown: the pool may be gone
            proxy_lock_ptr<thread_pool> locked(pool);
            locked->total_bytes += 10;
        }
    }

private:
    // Records the node, holds it if it is slow, runs its main thread call if it has one, and then
    // removes it from the nodes in progress. The result is false only if a stop was requested
    // while the plan ignores stops.
    bool work_on(tree_node* node) {
        std::unique_lock lock(plan_.mutex);
        plan_.taken.emplace_back(index, node);
        plan_.in_progress.insert(node);
        // The wait gives the mutex up between looks, so the test can still call busy_with and
        // release. It ends on the release, or on a stop request unless the plan ignores stops.
        if (plan_.slow_nodes.contains(node)) {
            // A stop request does not notify the plan, so look again now and then.
            while (!plan_.released && !(terminated() && !plan_.ignore_stop))
                plan_.changed.wait_for(lock, 5ms);
        }
        if (const auto call = plan_.main_thread_calls.find(node);
            call != plan_.main_thread_calls.end()) {
            // The call waits for the main thread, which may itself be asking the plan through
            // busy_with. Keeping the mutex here would leave the two waiting for each other.
            lock.unlock();
            plan_.dispatcher->call(call->second);
            lock.lock();
        }
        plan_.in_progress.erase(node);
        // An ordinary stop still returns true: run then counts the node's bytes, and the next
        // checkpoint ends the loop.
        return !terminated() || !plan_.ignore_stop;
    }

    scenario& plan_;
};

class thread_pool_test : public ::testing::Test {
protected:
    // The pool does not know the worker type. It gets a function that makes a worker from an index
    // and a reference to the pool, and each worker made here reports to the same plan.
    std::unique_ptr<thread_pool> make_pool(int workers, int time = 60000) {
        return std::make_unique<thread_pool>(workers, orvik::sh_lock_ptr<orvik::settings>(), time,
                                             [this](int index, const lock_ref<thread_pool>& pool) {
                                                 return orvik::sh_ptr<orvik::thread>(
                                                     new test_worker(index, pool, plan));
                                             });
    }
    // A feed, or a folder for the folder images, in the state the image stands for.
    tree_node& feed(tree_node* parent, const std::string& name, int image = 1) {
        auto record = std::make_unique<orvik::feed_t>();
        // Folder images give a record without an address; 6 and 7 also mark it as expanded. The
        // record is filled before it moves into the tree, and the image is set afterwards because
        // it needs the node.
        const bool folder = image == 6 || image == 7 || image == 9 || image == 11;
        if (!folder)
            record->xmlUrl = "http://127.0.0.1:9/" + name;
        record->expanded = image == 6 || image == 7 ? "true" : "false";
        auto& node = tree.add(parent, name, std::move(record));
        test_support::show_state(node, image);
        return node;
    }
    std::vector<tree_node*> feeds(int count) {
        std::vector<tree_node*> nodes;
        for (int i = 0; i < count; ++i)
            nodes.push_back(&feed(nullptr, "feed " + std::to_string(i)));
        return nodes;
    }
    // The lock is taken anew for each call, so polling with this leaves the workers free to reach
    // the pool in between.
    bool all_finished(thread_pool& pool) {
        proxy_lock_ptr<thread_pool> locked(pool.pool_ref());
        return locked->all_finished();
    }
    // The whole batch goes in under one lock, in the order of the vector, so running workers
    // cannot get at a half-filled queue.
    void enqueue(thread_pool& pool, const std::vector<tree_node*>& nodes) {
        proxy_lock_ptr<thread_pool> locked(pool.pool_ref());
        for (auto* node : nodes)
            locked->enqueue(node);
    }

    scenario plan; // outlives the pools, whose workers use it
    platform::tree_view tree;
};

TEST_F(thread_pool_test, EnqueueRefusesNodesQueuedOrBeingDownloaded) {
    struct case_t {
        int image;
        bool queued;
    };
    const case_t cases[] = {{1, true},
                            {2, true},
                            {3, true},
                            {21, true},
                            {5, true} /* a single paused feed is fetched */,
                            {4, false},
                            {20, false}};
    auto pool = make_pool(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        auto& node = feed(nullptr, "n", c.image);
        // Emptied each time so that the size tells about this node alone. Image 4 is refused
        // although the queue is empty, which shows that the image decides and not a search of the
        // queue.
        pool->clear_queue();
        pool->enqueue(&node);
        EXPECT_EQ(pool->queue_size(), c.queued ? 1u : 0u);
        EXPECT_EQ(node.image(), c.queued ? 4 : c.image);
        pool->enqueue(&node); // now queued, so refused
        EXPECT_EQ(pool->queue_size(), c.queued ? 1u : 0u);
    }
    // The last case was refused, so the queue is empty here and must remain so after a null node.
    pool->enqueue(nullptr);
    EXPECT_TRUE(pool->queue_empty());
}

TEST_F(thread_pool_test, EnqueueTreeQueuesEveryActiveFeedOfTheSubtreeInTreeOrder) {
    auto& folder = feed(nullptr, "folder", 9);
    auto& a = feed(&folder, "a");
    feed(&folder, "paused", 5);
    auto& sub = feed(&folder, "sub-folder", 6);
    auto& b = feed(&sub, "b", 3);
    // This node has the queued image but was never put into the queue. It is missing from the
    // order below because the image alone keeps it out.
    feed(&sub, "already queued", 4);
    auto& empty_folder = feed(&sub, "empty", 9);
    auto& c = feed(&folder, "c", 21);
    auto& outside = feed(nullptr, "outside");

    auto pool = make_pool(1);
    // The paused feed is skipped here, although enqueue would accept it when named directly. The
    // nested b comes before c because a sub-folder is gone through where it stands.
    pool->enqueue_tree(&folder);
    pool->enqueue_tree(nullptr);
    std::vector<tree_node*> order;
    while (auto* node = pool->next_node())
        order.push_back(node);
    EXPECT_EQ(order, (std::vector<tree_node*>{&a, &b, &c}));
    EXPECT_EQ(folder.image(), 9);
    EXPECT_EQ(empty_folder.image(), 9);
    EXPECT_EQ(outside.image(), 1);
    // Taking a node from the queue does not change its image; that is left to whoever took it.
    EXPECT_EQ(a.image(), 4);
    EXPECT_EQ(pool->next_node(), nullptr);
}

TEST_F(thread_pool_test, QueueIsFirstInFirstOutAndSingleNodesCanLeaveIt) {
    auto nodes = feeds(4);
    auto pool = make_pool(1);
    enqueue(*pool, nodes);
    EXPECT_TRUE(pool->remove_from_queue(nodes[1]));
    // The result tells whether the node was in the queue, so a second removal gives false. The
    // first-in order then goes from 0 straight to 2.
    EXPECT_FALSE(pool->remove_from_queue(nodes[1]));
    EXPECT_EQ(pool->next_node(), nodes[0]);
    EXPECT_EQ(pool->next_node(), nodes[2]);
    pool->clear_queue();
    EXPECT_TRUE(pool->queue_empty());
    EXPECT_EQ(nodes[3]->image(), 4); // the caller resets images after clearing
}

TEST_F(thread_pool_test, WorkersTakeEveryNodeOnceAndFinish) {
    const auto nodes = feeds(60);
    auto pool = make_pool(3, 15000);
    enqueue(*pool, nodes);
    {
        proxy_lock_ptr<thread_pool> locked(pool->pool_ref());
        locked->start();
    }
    ASSERT_TRUE(wait_until([&] { return all_finished(*pool); }));
    auto taken = plan.nodes_taken();
    // Three workers take the nodes in no fixed order, so both lists are sorted by address.
    // Comparing whole lists reveals a node taken twice as well as one left out.
    std::sort(taken.begin(), taken.end());
    auto expected = nodes;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(taken, expected);
    proxy_lock_ptr<thread_pool> locked(pool->pool_ref());
    // Each of the 60 nodes adds 10 under the lock. A smaller sum would mean that two workers
    // overwrote each other's addition.
    EXPECT_EQ(locked->total_bytes, 600);
    ASSERT_EQ(locked->workers().size(), 3u);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(locked->workers()[index]->index, index);
        EXPECT_EQ(locked->workers()[index]->timeout, 15000);
        EXPECT_TRUE(locked->workers()[index]->transfer);
    }
}

TEST_F(thread_pool_test, StartingWithAnEmptyQueueIsHarmless) {
    auto pool = make_pool(2);
    EXPECT_TRUE(all_finished(*pool)); // no slots yet
    pool->start();
    // The workers find the queue empty and return at once, without taking a node.
    EXPECT_TRUE(wait_until([&] { return all_finished(*pool); }));
    EXPECT_TRUE(plan.nodes_taken().empty());
}

TEST_F(thread_pool_test, WorkerCountTakesEffectWhenARunStarts) {
    auto pool = make_pool(3);
    pool->set_worker_count(5);
    pool->start();
    ASSERT_TRUE(wait_until([&] { return all_finished(*pool); }));
    EXPECT_EQ(pool->workers().size(), 5u);

    // The count can shrink as well as grow, as long as no worker is running when the next start
    // comes.
    pool->set_worker_count(2);
    pool->start();
    EXPECT_EQ(pool->workers().size(), 2u);
    ASSERT_TRUE(wait_until([&] { return all_finished(*pool); }));

    auto& slow = feed(nullptr, "slow");
    plan.slow_nodes = {&slow};
    enqueue(*pool, {&slow});
    pool->start();
    ASSERT_TRUE(wait_until([&] { return plan.busy_with(&slow); }));
    {
        proxy_lock_ptr<thread_pool> locked(pool->pool_ref());
        // The slow node keeps the run going, so the new count is put aside: both the reported
        // count and the slots stay at 2 even after another start. The start after the run has
        // ended makes 4.
        locked->set_worker_count(4); // kept for the next run
        EXPECT_EQ(locked->worker_count(), 2);
        locked->start();
        EXPECT_EQ(locked->workers().size(), 2u);
    }
    plan.release();
    ASSERT_TRUE(wait_until([&] { return all_finished(*pool); }));
    pool->start();
    EXPECT_EQ(pool->worker_count(), 4);
    EXPECT_EQ(pool->workers().size(), 4u);
    ASSERT_TRUE(wait_until([&] { return all_finished(*pool); }));
}

TEST_F(thread_pool_test, StartWhileWorkersRunReplacesOnlyTheFinishedOnes) {
    auto& slow = feed(nullptr, "slow");
    plan.slow_nodes = {&slow};
    auto pool = make_pool(2);
    enqueue(*pool, {&slow});
    pool->start();
    ASSERT_TRUE(wait_until([&] { return plan.busy_with(&slow); }));
    // Either worker may have got the slow node, so its index is read from the first entry taken;
    // with two workers the other one is 1 minus that.
    const int busy_index = plan.taken.front().first;
    const int idle_index = 1 - busy_index;
    // The other worker must have ended before the next start, because only a finished one is
    // replaced.
    ASSERT_TRUE(wait_until([&] { return pool->workers()[idle_index]->finished(); }));
    auto* busy = pool->workers()[busy_index].get();
    auto* done = pool->workers()[idle_index].get();

    const auto more = feeds(5);
    {
        proxy_lock_ptr<thread_pool> locked(pool->pool_ref());
        for (auto* node : more)
            locked->enqueue(node);
        locked->start();
        EXPECT_EQ(locked->workers()[busy_index].get(), busy);
        EXPECT_NE(locked->workers()[idle_index].get(), done);
        EXPECT_EQ(locked->workers()[idle_index]->index, idle_index);
    }
    // Six is the slow node and the five new ones. The slow node is still held, so the replacement
    // must have taken all five by itself.
    ASSERT_TRUE(wait_until([&] { return plan.nodes_taken().size() == 6; }));
    plan.release();
    ASSERT_TRUE(wait_until([&] { return all_finished(*pool); }));
}

TEST_F(thread_pool_test, PausedWorkerGoesOnWhereItStoppedAfterStart) {
    const auto nodes = feeds(3);
    plan.slow_nodes = {nodes[0]};
    auto pool = make_pool(1);
    enqueue(*pool, nodes);
    pool->start();
    ASSERT_TRUE(wait_until([&] { return plan.busy_with(nodes[0]); }));
    // The pause comes before the release. The other way round, the worker could take the second
    // node before the pause reached it.
    pool->pause();
    plan.release(); // the download in progress completes, then the worker holds
    ASSERT_TRUE(wait_until([&] { return pool->workers()[0]->holding(); }));
    EXPECT_EQ(plan.nodes_taken().size(), 1u);
    EXPECT_EQ(pool->queue_size(), 2u);
    // A holding worker is not a finished one, so the run still counts as going on.
    EXPECT_FALSE(all_finished(*pool));
    {
        // A paused worker holds no lock: the main thread can use the pool meanwhile.
        proxy_lock_ptr<thread_pool> locked(pool->pool_ref());
        locked->start();
    }
    ASSERT_TRUE(wait_until([&] { return all_finished(*pool); }));
    // The same three nodes in the same order: nothing was skipped or taken again across the pause.
    EXPECT_EQ(plan.nodes_taken(), nodes);
}

TEST_F(thread_pool_test, StopEndsRunningAndPausedWorkersAndSetsTheirReport) {
    for (const bool report : {true, false}) {
        SCOPED_TRACE(report);
        const auto nodes = feeds(4);
        // The plan is reused by both rounds, so the taken list is cleared or the second sum would
        // include the first round's nodes. The slow node is never released here; the stop request
        // alone gets its worker out.
        plan.slow_nodes = {nodes[0]};
        plan.released = false;
        plan.taken.clear();
        auto pool = make_pool(2);
        enqueue(*pool, nodes);
        pool->start();
        ASSERT_TRUE(wait_until([&] { return plan.busy_with(nodes[0]); }));
        pool->pause();
        {
            proxy_lock_ptr<thread_pool> locked(pool->pool_ref());
            locked->stop(report);
        }
        ASSERT_TRUE(wait_until([&] { return all_finished(*pool); }));
        for (const auto& worker : pool->workers())
            EXPECT_EQ(worker->report_finish.load(), report);
        // Stopping leaves the queue to the caller.
        EXPECT_EQ(plan.nodes_taken().size() + pool->queue_size(), 4u);
    }
}

TEST_F(thread_pool_test, ShutdownDoesNotWaitForAPausedWorker) {
    const auto nodes = feeds(3);
    auto pool = make_pool(1);
    plan.slow_nodes = {nodes[0]};
    enqueue(*pool, nodes);
    pool->start();
    ASSERT_TRUE(wait_until([&] { return plan.busy_with(nodes[0]); }));
    pool->pause();
    plan.release();
    // The worker is now past its node and either holding or about to. Destroying the pool must get
    // it out of the pause, though no start follows.
    ASSERT_TRUE(wait_until([&] { return !plan.busy_with(nodes[0]); }));
    const auto started = std::chrono::steady_clock::now();
    pool.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(plan.nodes_taken().size(), 1u); // the queue was dropped, not downloaded
}

TEST_F(thread_pool_test, ShutdownServesAWorkerWaitingForTheMainThread) {
    platform::manual_dispatcher dispatcher;
    plan.dispatcher = &dispatcher;
    auto& calling = feed(nullptr, "calls the main thread");
    // A plain bool is enough, because the call runs on this thread when the dispatcher is pumped.
    bool called = false;
    plan.main_thread_calls[&calling] = [&called] { called = true; };
    auto pool = make_pool(1);
    enqueue(*pool, {&calling});
    pool->start();
    ASSERT_TRUE(wait_until([&] { return plan.busy_with(&calling); }));
    const auto started = std::chrono::steady_clock::now();
    // The worker cannot end before its call is served, so shutdown runs the given function while
    // it waits. Ending in under 5 of the 10 seconds shows that the worker finished and was not
    // given up on.
    pool->shut_down(10s, [&dispatcher] { dispatcher.pump(); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(called);
    EXPECT_TRUE(pool->workers().empty());
}

TEST_F(thread_pool_test, ShutdownGivesUpOnAWorkerThatDoesNotStop) {
    auto& stuck = feed(nullptr, "stuck");
    plan.slow_nodes = {&stuck};
    plan.ignore_stop = true;
    auto pool = make_pool(1);
    enqueue(*pool, {&stuck});
    pool->start();
    ASSERT_TRUE(wait_until([&] { return plan.busy_with(&stuck); }));
    // Read before shutdown, which empties the list of workers; the pointer is needed afterwards to
    // watch the abandoned one.
    orvik::thread* worker = pool->workers()[0].get();
    const auto started = std::chrono::steady_clock::now();
    // No function is given to run meanwhile. The worker ignores the stop, so shutdown has to
    // return once its 200 ms are over.
    pool->shut_down(200ms, {});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_TRUE(pool->workers().empty());
    pool.reset();
    // The abandoned worker is kept alive; let it end before the test's objects go.
    plan.release();
    EXPECT_TRUE(wait_until([worker] { return worker->ended(); }));
}

} // namespace
