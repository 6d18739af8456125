// The feeds a sync server lists joining a tree: 5,000 new ones (the most one sync adds) into
// a list of 20,000 in 500 folders, and one slice of the window's (sync_runner::slice). The
// whole should stay near a second on the sync's worker side and a slice within its 40 ms.

#include "platform/tree_view.h"
#include "sync/sync.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<orvik::sync::new_feed> server_feeds(int count, const std::string& prefix) {
    std::vector<orvik::sync::new_feed> feeds;
    feeds.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        feeds.push_back({"https://news" + std::to_string(i % 977) + ".example.org/" + prefix +
                             std::to_string(i),
                         "Feed " + std::to_string(i), "Folder " + std::to_string(i % 500)});
    return feeds;
}

void add_5000_into_20000(benchmark::State& state) {
    const auto existing = server_feeds(20000, "old");
    const auto incoming = server_feeds(5000, "new");
    for (auto _ : state) {
        state.PauseTiming();
        platform::tree_view tree;
        orvik::sync::add_feeds(tree, existing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(orvik::sync::add_feeds(tree, incoming));
    }
}
BENCHMARK(add_5000_into_20000)->Unit(benchmark::kMillisecond);

void one_slice_into_20000(benchmark::State& state) {
    const auto existing = server_feeds(20000, "old");
    const auto incoming = server_feeds(5000, "new");
    for (auto _ : state) {
        state.PauseTiming();
        platform::tree_view tree;
        orvik::sync::add_feeds(tree, existing);
        std::vector<platform::tree_node*> added;
        state.ResumeTiming();
        benchmark::DoNotOptimize(orvik::sync::add_feeds_until(
            tree, incoming, 0, std::chrono::steady_clock::now() + std::chrono::milliseconds(40),
            added));
    }
}
BENCHMARK(one_slice_into_20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
