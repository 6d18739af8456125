// The presentation's speed goals on a generated feed of 1,000 items: generating its page
// (parse + generate) against parsing it alone, and filling the news list with its rows.
// On a shared machine BM_GenerateOverParse's "ratio" is the steadier figure.

#include "bench_data.h"
#include "content/channel.h"
#include "core/files.h"
#include "platform/list_view.h"
#include "view/rss2html.h"
#include "view/rss2list.h"
#include "xml/text.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

using namespace orvik;

namespace {

constexpr int item_count = 1000;

// The generated document cut after its 1,000th item.
const std::string& feed_document() {
    static const std::string document = [] {
        std::string text = bench_data::rss_document(2u << 20);
        size_t end = 0;
        for (int i = 0; i < item_count; ++i)
            end = text.find("</item>\n", end) + 8;
        text.resize(end);
        return text + "</channel>\n</rss>\n";
    }();
    return document;
}

void BM_ParseFeed(benchmark::State& state) {
    channel_t channel;
    for (auto _ : state) {
        channel.clear();
        channel.parse_text(feed_document());
        benchmark::DoNotOptimize(channel.items.data());
    }
    state.counters["items"] = static_cast<double>(channel.size());
}
BENCHMARK(BM_ParseFeed)->Unit(benchmark::kMillisecond);

void BM_GeneratePage(benchmark::State& state) {
    rss2html generator;
    generator.set_reference_date("14.12.2026 12:00:00");
    for (auto _ : state) {
        generator.generate_text(feed_document(), "http://example.com/rss");
        benchmark::DoNotOptimize(generator.output().data());
    }
    state.counters["items"] = generator.item_count();
    state.counters["page_bytes"] = static_cast<double>(generator.output().size());
}
BENCHMARK(BM_GeneratePage)->Unit(benchmark::kMillisecond);

// The goal itself, generating at most 1.5 times as long as parsing: each iteration
// parses and then generates, so a busy machine slows both halves of a pair alike. The
// counter is the median ratio of the pairs.
void BM_GenerateOverParse(benchmark::State& state) {
    channel_t channel;
    rss2html generator;
    generator.set_reference_date("14.12.2026 12:00:00");
    std::vector<double> ratios;
    for (auto _ : state) {
        const double start = bench_data::thread_seconds();
        channel.clear();
        channel.parse_text(feed_document());
        benchmark::DoNotOptimize(channel.items.data());
        const double parsed = bench_data::thread_seconds();
        generator.generate_text(feed_document(), "http://example.com/rss");
        benchmark::DoNotOptimize(generator.output().data());
        ratios.push_back((bench_data::thread_seconds() - parsed) / (parsed - start));
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}
BENCHMARK(BM_GenerateOverParse)->Unit(benchmark::kMillisecond);

// A model adapter listens to every change; this one only counts them.
struct counting_observer : platform::list_observer {
    size_t changes = 0;
    void rows_inserted(size_t, size_t) override { ++changes; }
    void row_changed(platform::list_item&, platform::row_change) override { ++changes; }
};

void BM_FillList(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "orvik-bench-view-feed.xml").string();
    orvik::replace_file(path, feed_document());
    rss2list filler;
    filler.show_author = filler.show_category = filler.show_date = true;
    filler.set_reference_date("14.12.2026 12:00:00");
    platform::list_view list;
    counting_observer observer;
    list.add_observer(&observer);
    for (auto _ : state) {
        state.PauseTiming();
        filler.load_file(path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(filler.fill(list));
    }
    state.counters["rows"] = static_cast<double>(list.size());
    std::remove(path.c_str());
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);

// What selecting a feed of 10,000 items costs the window's thread for its news list, in
// two parts: reading the stored document (parse, conversion) and filling the rows.
void BM_LongList(benchmark::State& state) {
    const bool fill_only = state.range(0) == 1;
    const std::string path =
        (std::filesystem::temp_directory_path() / "orvik-bench-view-long.xml").string();
    std::string document = bench_data::rss_document(24u << 20);
    size_t at = 0;
    for (int items = 0; items <= 10000 && at != std::string::npos; ++items)
        at = document.find("<item>", at + 1);
    if (at != std::string::npos)
        document.replace(at, std::string::npos, "</channel>\n</rss>\n");
    orvik::replace_file(path, document);
    rss2list filler;
    filler.set_reference_date("14.12.2026 12:00:00");
    platform::list_view list;
    counting_observer observer;
    list.add_observer(&observer);
    for (auto _ : state) {
        if (fill_only) {
            state.PauseTiming();
            filler.load_file(path);
            state.ResumeTiming();
            benchmark::DoNotOptimize(filler.fill(list));
        } else {
            benchmark::DoNotOptimize(filler.load_file(path));
        }
    }
    state.SetLabel(fill_only ? "fill" : "read");
    state.counters["rows"] = static_cast<double>(filler.channel().size());
    std::remove(path.c_str());
}
BENCHMARK(BM_LongList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
