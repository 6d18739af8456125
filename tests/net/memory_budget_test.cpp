#include "net/memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using orvik::memory_budget;

namespace {

// Waits until `done` holds, for at most a few seconds.
template <class Done> bool eventually(Done done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(10ms);
    return done();
}

TEST(memory_budget, SharesThatFitAreHeldTogetherAndOneThatDoesNotWaitsForThem) {
    memory_budget budget(100);
    auto first = budget.take(60);
    auto second = budget.take(40);
    EXPECT_EQ(budget.held(), 100u);
    std::atomic<bool> taken{false};
    std::thread waiting([&] {
        const auto third = budget.take(30);
        taken = true;
    });
    EXPECT_TRUE(eventually([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE(taken);
    second = memory_budget::share(); // gives back 40: 30 would fit, but only beside 60
    EXPECT_TRUE(eventually([&] { return taken.load(); }));
    waiting.join();
    first = memory_budget::share();
    EXPECT_EQ(budget.held(), 0u);
    EXPECT_EQ(budget.most_held(), 100u);
}

TEST(memory_budget, TurnsComeInTheOrderAskedSoALargeShareIsNotPassedBySmallOnes) {
    memory_budget budget(100);
    auto held = budget.take(50);
    std::mutex mutex;
    std::vector<int> order;
    std::thread large([&] {
        const auto share = budget.take(80);
        std::lock_guard lock(mutex);
        order.push_back(80);
    });
    ASSERT_TRUE(eventually([&] { return budget.waiting() == 1; })); // the large one asks first
    // 30 would fit beside the 50 held now, but the 80 asked before it; and it cannot fit
    // beside the 80, so it is served only once that is given back.
    std::thread small([&] {
        const auto share = budget.take(30);
        std::lock_guard lock(mutex);
        order.push_back(30);
    });
    ASSERT_TRUE(eventually([&] { return budget.waiting() == 2; }));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(order.empty());
    }
    held = memory_budget::share();
    large.join();
    small.join();
    EXPECT_EQ(order, (std::vector<int>{80, 30}));
}

TEST(memory_budget, AShareAboveTheWholeLimitWaitsUntilNothingElseIsHeld) {
    memory_budget budget(100);
    auto held = budget.take(1);
    std::atomic<bool> taken{false};
    std::thread huge([&] {
        const auto share = budget.take(500);
        taken = true;
        EXPECT_EQ(budget.held(), 500u);
    });
    EXPECT_TRUE(eventually([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE(taken);
    held = memory_budget::share();
    huge.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(budget.held(), 0u);
}

TEST(memory_budget, AShareShrunkToWhatItNeedsLetsTheNextOneIn) {
    memory_budget budget(100);
    auto room = budget.take(80);
    std::atomic<bool> taken{false};
    std::thread next([&] {
        const auto share = budget.take(50);
        taken = true;
    });
    EXPECT_TRUE(eventually([&] { return budget.waiting() == 1; }));
    room.shrink_to(200); // more than it holds: nothing changes
    EXPECT_EQ(budget.held(), 80u);
    room.shrink_to(30);
    EXPECT_TRUE(eventually([&] { return taken.load(); }));
    next.join();
    EXPECT_EQ(room.bytes(), 30u);
    room = memory_budget::share();
    EXPECT_EQ(budget.held(), 0u);
}

} // namespace
