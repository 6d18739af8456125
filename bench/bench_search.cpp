// Searching the stored feeds is a scan of every stored document, so it should cost about
// what parsing them costs: 3,000 stored feeds of 50 different items each, searched as the
// window does (case folded, the matches marked, the result page of the newest 500 made)
// and numbered (its page written), each against parsing the same files with the feed
// parser alone, for a typical query, one found nowhere and a broad one (a third of the
// items), and the broad one once more with every match on its page ("broad_unbounded"). "ratio" is
// the median of search/parse pairs measured back to back, "best_ratio" the fastest search over the
// fastest parse (both steadier on a shared machine than the times); "max_gap_ms" is the longest
// time the window's event loop would wait between two process_messages calls, the making
// of the result page after the last feed included; "found" the items on the page and
// "page_MB" its size.

#include "bench_data.h"
#include "content/ansi.h"
#include "content/channel.h"
#include "content/file_names.h"
#include "feeds/feed.h"
#include "platform/tree_view.h"
#include "view/news_search.h"
#include "view/rss2html.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace orvik;

namespace {

constexpr int feed_count = 3000;
constexpr int items_per_feed = 50;

// Feed `feed` holds the generated items feed*50 .. feed*50+49, so that no two feeds are
// alike.
std::string feed_document(int feed) {
    static const std::vector<std::string> items = [] {
        const std::string text =
            bench_data::rss_document(static_cast<size_t>(feed_count) * items_per_feed * 560);
        std::vector<std::string> all;
        for (size_t begin = text.find("<item>"); begin != std::string::npos;
             begin = text.find("<item>", begin)) {
            const size_t end = text.find("</item>\n", begin) + 8;
            all.push_back(text.substr(begin, end - begin));
            begin = end;
        }
        return all;
    }();
    std::string document =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n<channel>\n<title>Feed " +
        std::to_string(feed) + "</title>\n<link>http://127.0.0.1:9/" + std::to_string(feed) +
        "</link>\n";
    for (int i = 0; i < items_per_feed; ++i)
        document += items.at((static_cast<size_t>(feed) * items_per_feed + i) % items.size());
    return document + "</channel>\n</rss>\n";
}

struct stored_feeds {
    std::filesystem::path dir;
    std::string feeds_dir;
    std::string pages_dir;
    std::vector<std::string> paths;
    platform::tree_view tree;

    stored_feeds() {
        dir = std::filesystem::temp_directory_path() / "orvik-bench-search";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "rss");
        std::filesystem::create_directories(dir / "html");
        feeds_dir = (dir / "rss").string() + "/";
        pages_dir = (dir / "html").string() + "/";
        platform::tree_node* folder = nullptr;
        for (int i = 0; i < feed_count; ++i) {
            if (i % 50 == 0) {
                const std::string title = "Folder " + std::to_string(i / 50);
                auto record = std::make_unique<feed_t>();
                record->title = title;
                folder = &tree.add(nullptr, title, std::move(record));
            }
            auto record = std::make_unique<feed_t>();
            const std::string url = "http://127.0.0.1:9/" + std::to_string(i) + "/rss";
            const std::string title = "Feed " + std::to_string(i);
            record->title = title;
            record->xmlUrl = url;
            record->datePrevious = std::string("14.12.2026 12:00:00");
            paths.push_back(feeds_dir + document_file_name(url));
            std::ofstream(paths.back(), std::ios::binary) << feed_document(i);
            tree.add(folder, title, std::move(record));
        }
    }
    ~stored_feeds() { std::filesystem::remove_all(dir); }
};

stored_feeds& feeds() {
    static stored_feeds stored;
    return stored;
}

// A phrase in about 3% of the items (a typical search), a word in none, and a pair of
// words in a third of them (a page of tens of megabytes).
struct named_query {
    const char* name;
    search_query query;
};
const named_query queries[] = {
    {"typical", {ansi("Science Report City")}},
    {"absent", {ansi("Наводнение")}},
    {"broad", {ansi("Погода Science")}},
    {"broad_unbounded", {ansi("Погода Science"), false, false, false, 0}},
};

void parse_all() {
    channel_t channel;
    for (const std::string& path : feeds().paths) {
        channel.parse_file(path);
        benchmark::DoNotOptimize(channel.items.data());
    }
}

// Runs a search and returns the longest wait between two calls of process_messages.
template <class Search> double search_with_gaps(Search search) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    clock::duration longest{};
    search_hooks hooks;
    hooks.process_messages = [&] {
        const auto now = clock::now();
        longest = std::max(longest, now - last);
        last = now;
    };
    search(hooks);
    longest = std::max(longest, clock::now() - last);
    return std::chrono::duration<double, std::milli>(longest).count();
}

// What the last search found, for the counters.
int found_items = 0;
double page_megabytes = 0;

void marked_search(const search_query& query, const search_hooks& hooks) {
    static rss2html generator;
    const std::string& page =
        render_news_search(generator, feeds().tree, feeds().feeds_dir, query, hooks);
    found_items = generator.item_count();
    page_megabytes = static_cast<double>(page.size()) / (1 << 20);
}

void numbered_search(const search_query& query, const search_hooks& hooks) {
    static rss2html generator;
    const auto result = search_news_numbered(generator, feeds().tree, feeds().feeds_dir,
                                             feeds().pages_dir, query, hooks);
    found_items = result.found;
    page_megabytes = static_cast<double>(generator.output().size()) / (1 << 20);
}

void BM_ParseStoredFeeds(benchmark::State& state) {
    feeds();
    for (auto _ : state)
        parse_all();
}
BENCHMARK(BM_ParseStoredFeeds)->Unit(benchmark::kMillisecond);

template <void (*Search)(const search_query&, const search_hooks&)>
void search_over_parse(benchmark::State& state) {
    feeds();
    const named_query& chosen = queries[state.range(0)];
    state.SetLabel(chosen.name);
    std::vector<double> ratios;
    double longest_gap = 0;
    double fastest_parse = 1e9, fastest_search = 1e9;
    for (auto _ : state) {
        const double start = bench_data::thread_seconds();
        parse_all();
        const double parsed = bench_data::thread_seconds();
        longest_gap = std::max(longest_gap, search_with_gaps([&](const search_hooks& hooks) {
                                   Search(chosen.query, hooks);
                               }));
        const double searched = bench_data::thread_seconds();
        ratios.push_back((searched - parsed) / (parsed - start));
        fastest_parse = std::min(fastest_parse, parsed - start);
        fastest_search = std::min(fastest_search, searched - parsed);
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    // The fastest search over the fastest parse: what is left when the rest of the
    // machine's work is taken away.
    state.counters["best_ratio"] = fastest_search / fastest_parse;
    state.counters["max_gap_ms"] = longest_gap;
    state.counters["found"] = found_items;
    state.counters["page_MB"] = page_megabytes;
}

void BM_MarkedSearchOverParse(benchmark::State& state) {
    search_over_parse<marked_search>(state);
}
BENCHMARK(BM_MarkedSearchOverParse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_NumberedSearchOverParse(benchmark::State& state) {
    search_over_parse<numbered_search>(state);
}
BENCHMARK(BM_NumberedSearchOverParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
