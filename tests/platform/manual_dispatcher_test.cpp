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

TEST(ManualDispatcher, RunUntilGivesUpAtItsLimit) {
    platform::manual_dispatcher dispatcher;
    EXPECT_FALSE(dispatcher.run_until([] { return false; }, 30ms));
}

} // namespace
