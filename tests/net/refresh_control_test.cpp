// Refresh commands and the scheduler over a real feed tree and pool. Most cases use a pool
// without workers, so that the queue keeps what the commands put into it.

#include "download_harness.h"
#include "feed_states.h"
#include "local_servers.h"
#include "platform_fakes.h"

#include "content/date_time.h"
#include "feeds/feed_tree_look.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace orvik;

namespace {

using namespace std::chrono_literals;
using net_test::download_harness;
namespace image = orvik::tree_image;

// Each case builds a feed tree in a harness, gives the nodes a state, runs commands of the refresh
// control and reads the outcome back from node images, feed records and the queue length. The
// control is built from parts taken from the harness, into which a case can first put its own
// clock, connection check, timer or desktop. Without workers nothing leaves the queue by itself,
// so the lengths carry over from one command to the next within a case. The length itself is read
// under the pool's lock.
size_t queue_size(download_harness& harness) {
    orvik::proxy_lock_ptr<orvik::thread_pool> locked(harness.pool->pool_ref());
    return locked->queue_size();
}

// Reports a missing connection whatever the real network does, so the scheduler's refusal can be
// tested on a machine that is online.
struct offline final : platform::connection_check {
    bool connected() const override { return false; }
};

TEST(scheduler, QueuesTheFeedsWhoseIntervalRanOut) {
    // TZ is UTC in the tests: the clock's moment is the local date below.
    const orvik::fixed_clock clock(std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} +
                                   std::chrono::hours{12});
    struct schedule_case {
        const char* name;
        const char* interval;
        const char* last; // "" leaves dateModified unset
        int image;
        bool queued;
    };
    // A feed is due once its last date plus the interval in days is reached, the exact moment
    // included. "0,5" is twelve hours: 14.12 23:00 gives 11:00 today, which is past, while 15.12
    // 01:00 gives 13:00, which is not. A date without a time is accepted too. A failed feed is
    // taken before its interval ends, but not when its date cannot be read.
    const schedule_case cases[] = {
        {"interval 0", "0", "01.01.2020 00:00:00", image::feed, false},
        {"no interval", "", "01.01.2020 00:00:00", image::feed, false},
        {"never downloaded", "1", "", image::feed, true},
        {"a day has passed", "1", "14.12.2026 12:00:00", image::feed, true},
        {"an hour ago", "1", "15.12.2026 11:00:00", image::nothing_new, false},
        {"half a day, comma", "0,5", "14.12.2026 23:00:00", image::new_items, true},
        {"half a day not yet", "0,5", "15.12.2026 01:00:00", image::feed, false},
        {"midnight date without time", "1", "14.12.2026", image::feed, true},
        {"failed an hour ago", "1", "15.12.2026 11:00:00", image::failed, true},
        {"unreadable interval", "often", "01.01.2020 00:00:00", image::feed, false},
        {"unreadable date", "1", "yesterday", image::failed, false},
        {"paused", "1", "01.01.2020 00:00:00", image::paused, false},
    };
    download_harness harness(0);
    std::vector<platform::tree_node*> nodes;
    for (const auto& c : cases) {
        auto* node = harness.add_feed(c.name, "http://127.0.0.1:9/feed");
        download_harness::record(node).interval = c.interval;
        if (*c.last)
            download_harness::record(node).dateModified = c.last;
        test_support::show_state(*node, c.image);
        nodes.push_back(node);
    }
    auto parts = harness.parts();
    // The clock goes in before the control is built, so the tick measures against the fixed moment
    // and not the real date.
    parts.time = &clock;
    orvik::refresh_control control(parts);
    control.scheduler_tick();
    // No case starts out as queued, so a queued image found here can only come from the tick.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(nodes[i]->image() == image::queued, cases[i].queued) << cases[i].name;

    // A failed feed comes back at every idle tick.
    {
        orvik::proxy_lock_ptr<orvik::thread_pool> locked(harness.pool->pool_ref());
        // Clearing the queue leaves the images alone. The failed state is therefore put back by
        // hand below, because a node that still looks queued would be refused.
        locked->clear_queue();
    }
    test_support::show_state(*nodes[8], image::failed);
    control.scheduler_tick();
    EXPECT_EQ(nodes[8]->image(), image::queued);
}

TEST(scheduler, DoesNothingOfflineOrWhileAWorkerIsBusy) {
    download_harness harness(1);
    auto* scheduled = harness.add_feed("Scheduled", "http://127.0.0.1:9/feed");
    // With an interval and no download date this feed is due, like "never downloaded" above. A
    // tick that leaves it alone thus does so because of the connection or the busy worker.
    download_harness::record(scheduled).interval = "1";
    offline no_network;
    auto parts = harness.parts();
    parts.connection = &no_network;
    EXPECT_EQ(orvik::refresh_control(parts).scheduler_tick(), 0u);
    EXPECT_EQ(scheduled->image(), image::feed);

    net_test::local_server server;
    net_test::release_gate gate;
    server.routes().Get("/stall", [held = gate.held()](const httplib::Request&,
                                                       httplib::Response& response) {
        // Ten bytes are announced and none is sent, so the worker stays inside the transfer until
        // the gate opens. Returning false then ends the response unfinished.
        response.set_content_provider(10, "text/plain", [held](size_t, size_t, httplib::DataSink&) {
            while (held())
                std::this_thread::sleep_for(5ms);
            return false;
        });
    });
    server.start();
    auto* busy = harness.add_feed("Busy", server.url("/stall"));
    harness.tree.select(busy);
    orvik::refresh_control control(harness.parts());
    control.refresh_selected();
    // The tick proves something only once the single worker is really downloading; before that the
    // feed might still be waiting in the queue.
    ASSERT_TRUE(
        harness.dispatcher.run_until([&] { return busy->image() == image::downloading; }, 10s));
    EXPECT_EQ(control.scheduler_tick(), 0u);
    EXPECT_EQ(scheduled->image(), image::feed);
    control.stop_all();
    // The gate is still closed here, so the worker can end in time only by breaking off its
    // transfer. Released earlier, the response would end by itself and say nothing about stopping.
    ASSERT_TRUE(harness.wait_for_workers(5s));
    gate.release();
    // A download broken off by a stop counts as failed, unlike the waiting feeds in the next case,
    // which stop_all turns back into plain feeds.
    EXPECT_EQ(busy->image(), image::failed);
}

// One tree is carried through the whole sequence, so the order of the commands matters: each
// expected length builds on what the earlier commands left in the queue.
TEST(refresh_commands, PickFeedsByTheirState) {
    download_harness harness(0);
    auto* folder = harness.add_folder("Folder");
    auto* inner = harness.add_folder("Inner", folder);
    auto* deep = harness.add_feed("Deep", "http://a/1", inner);
    auto* paused = harness.add_feed("Paused", "http://a/2", folder);
    test_support::show_state(*paused, image::paused);
    auto* failed = harness.add_feed("Failed", "http://a/3");
    test_support::show_state(*failed, image::failed);
    auto* fresh = harness.add_feed("Fresh", "http://a/4");
    test_support::show_state(*fresh, image::new_items);
    orvik::refresh_control control(harness.parts());

    control.refresh_failed();
    EXPECT_EQ(queue_size(harness), 1u);
    EXPECT_EQ(failed->image(), image::queued);
    control.refresh_rest(); // image 1 joins; the queued one is not queued twice
    EXPECT_EQ(queue_size(harness), 2u);
    EXPECT_EQ(deep->image(), image::queued);

    control.stop_all();
    EXPECT_EQ(queue_size(harness), 0u);
    // The failed state is not remembered: a feed that had failed before it was queued comes out of
    // stop_all as a plain feed.
    EXPECT_EQ(failed->image(), image::feed);
    EXPECT_EQ(deep->image(), image::feed);

    harness.tree.select(folder); // F5 on a folder: the subtree without the paused feed
    control.refresh_selected();
    EXPECT_EQ(queue_size(harness), 1u);
    EXPECT_EQ(deep->image(), image::queued);
    EXPECT_EQ(paused->image(), image::paused);
    control.refresh_selected();
    EXPECT_EQ(queue_size(harness), 1u);

    harness.tree.select(paused); // F5 on the paused feed itself queues it
    control.refresh_selected();
    EXPECT_EQ(paused->image(), image::queued);

    control.stop_selected(); // out of the queue, it is a paused feed again
    EXPECT_EQ(paused->image(), image::paused);
    // The entry that remains is deep, which was not selected and so keeps its place.
    EXPECT_EQ(queue_size(harness), 1u);

    // Deep is still waiting, so failed and fresh bring the length from 1 to 3, and the paused feed
    // is passed over again.
    control.refresh_all();
    EXPECT_EQ(queue_size(harness), 3u); // deep, failed, fresh
    EXPECT_EQ(harness.events.panel1.back(), ansi("Загрузка."));

    harness.tree.select(fresh);
    // refresh_all has just queued fresh. Unless it is taken out first, its queued image below
    // would prove nothing about refresh_forced.
    control.stop_all();
    control.refresh_forced();
    EXPECT_TRUE(download_harness::record(fresh).force);
    EXPECT_EQ(fresh->image(), image::queued);
}

// Feeds and folders picked with Ctrl or Shift: each command takes every one of them.
TEST(refresh_commands, ActOnEverySelectedFeedAndFolder) {
    download_harness harness(0);
    auto* folder = harness.add_folder("Folder");
    auto* inner = harness.add_feed("Inner", "http://a/1", folder);
    auto* first = harness.add_feed("First", "http://a/2");
    auto* left_alone = harness.add_feed("Left alone", "http://a/3");
    auto* second = harness.add_feed("Second", "http://a/4");
    orvik::refresh_control control(harness.parts());

    harness.tree.select(first);
    harness.tree.add_to_selection(*second);
    // The folder stands for the feed inside it, so the three selected nodes give three entries:
    // first, second and inner.
    harness.tree.add_to_selection(*folder);
    control.refresh_selected();
    EXPECT_EQ(queue_size(harness), 3u);
    for (auto* queued : {first, second, inner})
        EXPECT_EQ(queued->image(), image::queued) << queued->text();
    EXPECT_EQ(left_alone->image(), image::feed);

    // select drops the earlier selection. Were the folder still part of it, stopping would take
    // inner out as well and leave 0 entries instead of 1.
    harness.tree.select(first);
    harness.tree.add_to_selection(*second);
    control.stop_selected();
    EXPECT_EQ(queue_size(harness), 1u);
    EXPECT_EQ(first->image(), image::feed);
    EXPECT_EQ(second->image(), image::feed);
    EXPECT_EQ(inner->image(), image::queued);

    // The two stopped feeds join inner again, from 1 to 3. The force flag is kept in each feed's
    // record, so the feed outside the selection must not have it.
    control.refresh_forced();
    EXPECT_TRUE(download_harness::record(first).force);
    EXPECT_TRUE(download_harness::record(second).force);
    EXPECT_FALSE(download_harness::record(left_alone).force);
    EXPECT_EQ(queue_size(harness), 3u);
}

TEST(refresh_commands, ProxySwitchAsksForMissingParametersEitherWay) {
    download_harness harness(0);
    test_support::fake_desktop desktop;
    int options_opened = 0;
    auto parts = harness.parts();
    parts.desktop = &desktop;
    parts.show_options = [&] { ++options_opened; };
    orvik::refresh_control control(parts);
    // Address and port are still empty. The setting follows the switch all the same, and both
    // directions warn and open the options, which makes two of each.
    control.set_proxy_enabled(true);
    EXPECT_TRUE(harness.values().proxy_enabled);
    control.set_proxy_enabled(false);
    EXPECT_FALSE(harness.values().proxy_enabled);
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[0].text, ansi("Задайте параметры сервера в настройках прокси."));
    EXPECT_EQ(desktop.messages[0].icon, platform::message_icon::warning);
    EXPECT_EQ(options_opened, 2);
    harness.values().proxy_adress = "127.0.0.1";
    harness.values().proxy_port = "3128";
    // With address and port filled in there is nothing to ask for, so the message count stays at
    // 2.
    control.set_proxy_enabled(true);
    EXPECT_EQ(desktop.messages.size(), 2u);
}

TEST(refresh_commands, UpdateModesSetTheTimerAndSettings) {
    download_harness harness(0);
    test_support::fake_timer timer;
    auto parts = harness.parts();
    parts.scheduler_timer = &timer;
    orvik::refresh_control control(parts);
    // The scheduled mode comes first so that a running timer and a set flag exist for at_start to
    // clear; in the other order those checks would pass without any work done.
    control.choose_update_mode(orvik::update_mode::scheduled);
    EXPECT_TRUE(timer.enabled());
    EXPECT_TRUE(harness.values().updating_schedule_enabled);
    control.choose_update_mode(orvik::update_mode::at_start);
    EXPECT_FALSE(timer.enabled());
    EXPECT_FALSE(harness.values().updating_schedule_enabled);
    EXPECT_TRUE(harness.values().updating_start_enabled);
}

} // namespace
