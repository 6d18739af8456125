// The item store at the sizes the program must bear: a refresh's batch of 300 feeds of 50
// items written in one transaction, and a start on a store of 10,000 feeds holding 1,000,000
// items (100 each: 50 in the document, 50 kept): opening it, the marks taken back and every
// feed's counts, as the tree shows them at start; and one feed's items with 2,000 kept, as its
// first screen reads them.

#include "bench_store.h"
#include "items/item_store.h"
#include "items/store_marks.h"
#include "reading/read_state.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using bench_store::remove_store;
using bench_store::removed_at_exit;
using bench_store::scratch_path;
using orvik::items::feed_document;
using orvik::items::item_store;

orvik::item_t bench_item(int feed, int n) {
    orvik::item_t item;
    item.id = "http://127.0.0.1/" + std::to_string(feed) + "/" + std::to_string(n);
    item.link = item.id;
    item.title = "Item " + std::to_string(n) + " of feed " + std::to_string(feed);
    item.date = "Mon, 14 Dec 2026 10:00:00 GMT";
    item.description = "Some text of item " + std::to_string(n) +
                       ", long enough to be worth compressing. Some text of the item.";
    return item;
}

// Items first..first+count-1 of a feed, newest first.
feed_document bench_document(int feed, int first, int count) {
    return bench_store::bench_document(feed, first, count, bench_item);
}

void BM_RefreshBatchOf300FeedsOf50Items(benchmark::State& state) {
    const std::string path = scratch_path("batch.db");
    std::vector<feed_document> batch;
    for (int feed = 0; feed < 300; ++feed)
        batch.push_back(bench_document(feed, 0, 50));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        remove_store(path);
        item_store store(path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.store_documents(batch, ++round));
    }
    remove_store(path);
}
BENCHMARK(BM_RefreshBatchOf300FeedsOf50Items)->Unit(benchmark::kMillisecond);

// A store of 10,000 feeds, each with 50 items in its document and 50 kept; made once and
// removed at the end.
const std::string& million_item_store() {
    static removed_at_exit made_store;
    static const std::string path = [] {
        const std::string made = scratch_path("million.db");
        bench_store::make_million_item_store(made, bench_item);
        made_store.path = made;
        return made;
    }();
    return path;
}

void BM_StartOn10000FeedsAndAMillionItems(benchmark::State& state) {
    const std::string& path = million_item_store();
    for (auto _ : state) {
        item_store store(path);
        orvik::read_state marks;
        orvik::items::take_back_marks(store, marks, 20000);
        orvik::items::store_marks kept(store);
        marks.keep_marks_in(&kept);
        long unread = 0;
        for (int feed = 0; feed < 10000; ++feed)
            unread += marks.count("feed" + std::to_string(feed))->unread;
        benchmark::DoNotOptimize(unread);
        marks.keep_marks_in(nullptr);
    }
    state.counters["items"] = 1000000;
}
BENCHMARK(BM_StartOn10000FeedsAndAMillionItems)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FeedItemsWith2000Kept(benchmark::State& state) {
    const std::string path = scratch_path("kept.db");
    remove_store(path);
    {
        item_store store(path);
        feed_document document = bench_document(0, 0, 2050);
        document.keep = {orvik::items::retention::rule::everything, 0};
        store.store_documents({document}, 1);
        feed_document latest = bench_document(0, 2050, 50);
        latest.keep = document.keep;
        store.store_documents({latest}, 2);
    }
    item_store store(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.feed_items("feed0"));
    remove_store(path);
}
BENCHMARK(BM_FeedItemsWith2000Kept)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
