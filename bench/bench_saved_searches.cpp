// The saved searches' counts taken again at the end of a refresh, on a store of 10,000 feeds
// holding 1,000,000 items (100 each), as the window does it: every saved search of the tree
// counted through the store's search index and its node's caption set, with the starred
// items' node. Before each round a refresh's batch of 300 feeds brought 50 new items each
// (not timed). Goal: one saved search's count within 100 ms of the refresh's end. The first
// argument is how many saved searches the tree holds; the second 0 when the index has taken
// the batch in first (index_catch_up_ms, the wait for it, apart), 1 when the counts take it in
// themselves. budget_used is the time's share of 100 ms.

#include "bench_store.h"
#include "feeds/feed_node.h"
#include "items/item_store.h"
#include "platform/tree_view.h"
#include "view/item_views.h"
#include "view/saved_search_finder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using orvik::items::feed_document;
using orvik::items::item_store;

constexpr const char* topics[] = {
    "weather",   "election", "football", "science", "market",  "music",   "health",   "travel",
    "energy",    "climate",  "economy",  "culture", "cinema",  "theatre", "history",  "space",
    "ocean",     "forest",   "railway",  "airport", "harbour", "bridge",  "museum",   "library",
    "school",    "garden",   "kitchen",  "winter",  "summer",  "autumn",  "spring",   "river",
    "mountain",  "desert",   "island",   "village", "capital", "border",  "festival", "concert",
    "planet",    "galaxy",   "robot",    "battery", "vaccine", "harvest", "storm",    "drought",
    "satellite", "volcano"};
constexpr int topic_count = static_cast<int>(std::size(topics));

orvik::item_t bench_item(int feed, int n) {
    const int topic = (feed * 7 + n) % topic_count;
    const int other = (feed + n * 3) % topic_count;
    orvik::item_t item;
    item.id = "http://127.0.0.1/" + std::to_string(feed) + "/" + std::to_string(n);
    item.link = item.id;
    item.title = std::string("News on ") + topics[topic] + " number " + std::to_string(n);
    item.date = "Mon, 14 Dec 2026 10:00:00 GMT";
    item.description = std::string("A report about ") + topics[topic] + " and " + topics[other] +
                       " from feed " + std::to_string(feed) + ", long enough to be read.";
    return item;
}

const std::string& million_item_store() {
    static bench_store::removed_at_exit made_store;
    static const std::string path = [] {
        const std::string made = bench_store::scratch_path("searches.db");
        bench_store::make_million_item_store(made, bench_item);
        made_store.path = made;
        return made;
    }();
    return path;
}

void BM_SavedSearchCountsAfterARefreshOfAMillionItems(benchmark::State& state) {
    item_store store(million_item_store());
    // A store just made is taken into the index on its thread first: a search asking wakes
    // the thread.
    store.match_count("weather");
    store.wait_for_index();
    const orvik::item_finder finder = orvik::saved_search_finder(store);
    platform::tree_view tree;
    // A word in one item of 27, two words, a phrase, a word with a minus, and a rare pair: the
    // first `state.range(0)` of them.
    const char* const queries[] = {"weather", "storm harvest", "\"news on music\"", "ocean -river",
                                   "volcano galaxy"};
    for (int i = 0; i < state.range(0); ++i)
        orvik::add_search_node(tree, nullptr, tree.top_count(), queries[i], queries[i], finder);
    // Across repetitions too: each round's items are new to the store.
    static int round = 3;
    long found = 0;
    double milliseconds = 0;
    double catch_up = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<feed_document> batch;
        for (int feed = 0; feed < 300; ++feed)
            batch.push_back(
                bench_store::bench_document(feed * 33 % 10000, 100 + round * 50, 50, bench_item));
        store.store_documents(batch, ++round);
        // The index takes a batch in on a thread of its own: during a refresh it keeps up
        // with the batches, so the counts at its end wait for the last one at most. Waited
        // for here with the wait timed apart (the arguments' second value 1: counted in).
        const auto batch_stored = std::chrono::steady_clock::now();
        if (!state.range(1))
            store.wait_for_index();
        catch_up += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              batch_stored)
                        .count();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        orvik::update_item_views(tree, store, finder);
        milliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        found = orvik::record_of(*tree.top(0))->folder_count;
    }
    state.counters["weather_matches"] = static_cast<double>(found);
    const double rounds = static_cast<double>(state.iterations());
    state.counters["budget_used"] = milliseconds / 100.0 / rounds;
    if (!state.range(1))
        state.counters["index_catch_up_ms"] = catch_up / rounds;
}

} // namespace

BENCHMARK(BM_SavedSearchCountsAfterARefreshOfAMillionItems)
    ->Args({1, 0})
    ->Args({5, 0})
    ->Args({1, 1})
    ->Args({5, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
