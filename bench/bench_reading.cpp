// The read marks at the size of a heavy user: 10,000 feeds in 500 folders, 50 items each.
// Marking everything read (store, records and every caption) should stay under 200 ms, and
// what the marks add to a start (loading the store, every feed's count and caption) under
// 100 ms. The tree is the plain one; bench_window times the real window.

#include "feeds/feed.h"
#include "feeds/feed_node.h"
#include "platform/tree_view.h"
#include "reading/reading_marks.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr int folders = 500;
constexpr int feeds_per_folder = 20;
constexpr int items_per_feed = 50;
constexpr std::int32_t today = 20000;

std::vector<std::uint64_t> feed_keys(int feed, int count) {
    std::vector<std::uint64_t> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(orvik::identity_key("https://news.example.org/" + std::to_string(feed) +
                                           "/item/" + std::to_string(i)));
    return keys;
}

// The tree of 10,000 feeds, a store that knows them all with nothing read, and that
// store's bytes on disk.
struct bench_marks {
    std::filesystem::path dir;
    orvik::feed_paths paths;
    platform::tree_view tree;
    orvik::read_state store;
    std::string bytes;

    bench_marks()
        : dir(std::filesystem::temp_directory_path() /
              ("orvik-bench-reading-" + std::to_string(::getpid()))),
          paths(dir.string() + "/", dir.string() + "/"), store((dir / "read.dat").string()) {
        std::filesystem::create_directories(dir);
        int number = 0;
        for (int f = 0; f < folders; ++f) {
            auto folder = std::make_unique<orvik::feed_t>();
            const std::string folder_title = "Folder " + std::to_string(f);
            folder->title = folder_title;
            platform::tree_node& parent = tree.add(nullptr, folder_title, std::move(folder));
            for (int i = 0; i < feeds_per_folder; ++i, ++number) {
                auto feed = std::make_unique<orvik::feed_t>();
                const std::string title = "Feed " + std::to_string(number) + " &amp; news";
                feed->title = title;
                feed->xmlUrl = "https://news" + std::to_string(number) + ".example.org/rss";
                feed->count = std::to_string(items_per_feed);
                store.note_document(orvik::reading_key(*feed), feed_keys(number, items_per_feed),
                                    today);
                tree.add(&parent, title, std::move(feed));
            }
        }
        store.save();
        bytes = store.serialize();
    }
    ~bench_marks() { std::filesystem::remove_all(dir); }
};

bench_marks& marks() {
    static bench_marks made;
    return made;
}

void BM_mark_everything_read(benchmark::State& state) {
    bench_marks& m = marks();
    for (auto _ : state) {
        state.PauseTiming();
        m.store.deserialize(m.bytes);
        orvik::show_unread_counts(m.tree, m.store);
        state.ResumeTiming();
        benchmark::DoNotOptimize(orvik::mark_tree_read(m.tree, m.store, m.paths, today));
    }
    state.counters["feeds"] = folders * feeds_per_folder;
}
BENCHMARK(BM_mark_everything_read)->Unit(benchmark::kMillisecond);

// What the marks add to a start: the store read from its file, then every feed's count and
// caption and every folder's sums.
void BM_start_with_unread_counts(benchmark::State& state) {
    bench_marks& m = marks();
    for (auto _ : state) {
        orvik::read_state store(m.store.path());
        store.load();
        orvik::show_unread_counts(m.tree, store);
        benchmark::DoNotOptimize(orvik::unread_total(m.tree));
    }
    state.counters["bytes"] = static_cast<double>(m.bytes.size());
}
BENCHMARK(BM_start_with_unread_counts)->Unit(benchmark::kMillisecond);

// A download's part: one feed's new document compared with its last, in the full store.
void BM_note_one_document(benchmark::State& state) {
    bench_marks& m = marks();
    const int items = static_cast<int>(state.range(0));
    const std::vector<std::uint64_t> first = feed_keys(-1, items);
    std::vector<std::uint64_t> second = feed_keys(-1, items + 1);
    second.erase(second.begin());
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.store.note_document("bench-feed", flip ? first : second, today));
        flip = !flip;
    }
}
BENCHMARK(BM_note_one_document)->Arg(50)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Writing the whole store, as the debounced save does after a change.
void BM_save_store(benchmark::State& state) {
    bench_marks& m = marks();
    platform::tree_node& feed = *m.tree.first()->first_child();
    for (auto _ : state) {
        state.PauseTiming();
        m.store.deserialize(m.bytes);
        m.store.mark_feed_read(orvik::reading_key(*orvik::record_of(feed))); // a change
        state.ResumeTiming();
        benchmark::DoNotOptimize(m.store.save());
    }
}
BENCHMARK(BM_save_store)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
