#include "platform/main_thread_queue.h"
#include "platform/manual_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(main_thread_queue, NewsRunsInOrderOnTheMainThreadAndQuestionsGoFirst) {
    platform::manual_dispatcher dispatcher;
    auto queue = platform::main_thread_queue::make(dispatcher);
    std::vector<std::string> ran;
    const auto main_thread = std::this_thread::get_id();
    bool all_on_main = true;
    const auto note = [&](std::string what) {
        return [&, what] {
            all_on_main = all_on_main && std::this_thread::get_id() == main_thread;
            ran.push_back(what);
        };
    };
    std::shared_ptr<platform::main_thread_queue::question> asked;
    std::thread worker([&] {
        queue->push(note("one"));
        queue->push_all({note("two"), note("three")});
        asked = queue->ask_ahead(note("question"));
    });
    worker.join();
    const std::uint64_t before = dispatcher.blocking_calls();
    dispatcher.pump();
    EXPECT_EQ(ran, (std::vector<std::string>{"question", "one", "two", "three"}));
    EXPECT_TRUE(all_on_main);
    EXPECT_TRUE(queue->wait_for(asked));
    EXPECT_EQ(dispatcher.blocking_calls(), before) << "an answer already there is no wait";
}

TEST(main_thread_queue, AWaitingWorkerGoesOnOnceItsNewsRanOrTheQueueCloses) {
    for (const bool close : {false, true}) {
        platform::manual_dispatcher dispatcher;
        auto queue = platform::main_thread_queue::make(dispatcher);
        bool ran = false;
        std::atomic<bool> waited{false};
        std::thread worker([&] {
            queue->wait_for(queue->push([&] { ran = true; }));
            waited = true;
        });
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(waited) << close;
        if (close)
            queue->close();
        EXPECT_TRUE(dispatcher.run_until([&] { return waited.load(); }, 10s)) << close;
        worker.join();
        EXPECT_EQ(ran, !close) << "closed, the news is dropped";
        EXPECT_EQ(dispatcher.blocking_calls(), 1u);
        // After closing nothing more is taken.
        queue->push([&] { ran = true; });
        dispatcher.pump();
        EXPECT_EQ(ran, !close);
    }
}

} // namespace
