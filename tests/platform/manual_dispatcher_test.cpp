#include "platform/manual_dispatcher.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(ManualDispatcher, OnTheOwnerThreadACallRunsAtOnce) {
    platform::manual_dispatcher dispatcher;
    int runs = 0;
    dispatcher.call([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(dispatcher.on_main_thread());
}

TEST(ManualDispatcher, WorkerCallsRunOnTheOwnerAndTheWorkersWaitForThem) {
    platform::manual_dispatcher dispatcher;
    const auto owner = std::this_thread::get_id();
    std::atomic<int> finished{0};
    int ran_on_owner = 0; // touched only on the owner thread
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int call = 0; call < 50; ++call) {
                EXPECT_FALSE(dispatcher.on_main_thread());
                dispatcher.call([&] {
                    if (std::this_thread::get_id() == owner)
                        ++ran_on_owner;
                });
            }
            ++finished;
        });
    EXPECT_TRUE(dispatcher.run_until([&] { return finished == 4; }, 30s));
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(ran_on_owner, 200);
}

TEST(ManualDispatcher, AThrowingCallStillReleasesTheWaitingWorker) {
    platform::manual_dispatcher dispatcher;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        dispatcher.call([] { throw std::runtime_error("fails on the main thread"); });
        returned = true;
    });
    bool thrown = false;
    while (!thrown) {
        try {
            dispatcher.run_until([] { return false; }, 50ms);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
    }
    worker.join();
    EXPECT_TRUE(returned);
}

// Lent calls stand in for the owner: one at a time, never while the owner runs anything,
// each taken for the main thread by the code it runs.
TEST(ManualDispatcher, LentCallsRunOnTheWorkersOneAtATimeAndNeverBesideTheOwner) {
    platform::manual_dispatcher dispatcher;
    const auto owner = std::this_thread::get_id();
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> finished{0};
    int total = 0; // guarded by the dispatcher alone
    int on_workers = 0;
    int nested = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int call = 0; call < 200; ++call) {
                // Spaced, as feeds are: an owner kept busy by calls never gets to lend.
                std::this_thread::sleep_for(100us);
                dispatcher.call([&] {
                    if (inside.fetch_add(1) != 0)
                        overlapped = true;
                    EXPECT_TRUE(dispatcher.on_main_thread());
                    if (std::this_thread::get_id() != owner)
                        ++on_workers;
                    ++total;
                    // Long enough for another thread to come in, were it let in.
                    std::this_thread::sleep_for(20us);
                    // A call made from a call runs at once, as on the owner.
                    dispatcher.call([&] { ++nested; });
                    inside.fetch_sub(1);
                });
            }
            EXPECT_FALSE(dispatcher.on_main_thread());
            ++finished;
            dispatcher.wake();
        });
    EXPECT_TRUE(dispatcher.lend_until(
        [&] {
            if (inside != 0)
                overlapped = true;
            return finished == 4;
        },
        30s));
    for (auto& worker : workers)
        worker.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(total, 800);
    EXPECT_EQ(nested, 800);
    EXPECT_GT(on_workers, 0);
}

TEST(ManualDispatcher, OnceTheOwnerStopsLendingCallsWaitForItAgain) {
    platform::manual_dispatcher dispatcher;
    EXPECT_TRUE(dispatcher.lend_until([] { return true; }, 1s));
    const auto owner = std::this_thread::get_id();
    std::atomic<bool> ran{false};
    bool ran_on_owner = false;
    std::thread worker([&] {
        dispatcher.call([&] {
            ran_on_owner = std::this_thread::get_id() == owner;
            ran = true;
        });
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(ran);
    dispatcher.run_until([&] { return ran.load(); }, 10s);
    worker.join();
    EXPECT_TRUE(ran_on_owner);
}

TEST(ManualDispatcher, ALentCallThatThrowsLeavesTheLendingWorking) {
    platform::manual_dispatcher dispatcher;
    std::atomic<bool> done{false};
    bool thrown = false;
    int after = 0;
    std::thread worker([&] {
        // Mostly lent by now; a call the owner serves throws on the owner instead.
        std::this_thread::sleep_for(50ms);
        try {
            dispatcher.call([] { throw std::runtime_error("fails"); });
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        dispatcher.call([&] { ++after; });
        done = true;
        dispatcher.wake();
    });
    bool owner_saw_it = false;
    while (!done) {
        try {
            dispatcher.lend_until([&] { return done.load(); }, 10s);
        } catch (const std::runtime_error&) {
            owner_saw_it = true;
        }
    }
    worker.join();
    EXPECT_NE(thrown, owner_saw_it); // thrown once, where the call ran
    EXPECT_EQ(after, 1);
}

TEST(ManualDispatcher, RunUntilGivesUpAtItsLimit) {
    platform::manual_dispatcher dispatcher;
    EXPECT_FALSE(dispatcher.run_until([] { return false; }, 30ms));
}

} // namespace
