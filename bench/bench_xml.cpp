// Scanning and building generated RSS documents of 5 MB and 50 MB with our XML library,
// against libxml2 (DOM) and pugixml on the same bytes. bytes_per_second is the figure;
// "peak/size" is the most memory our scan and build held at once, over the document size.

#include "bench_data.h"
#include "xml/node.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <libxml/parser.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <thread>
#include <vector>

namespace {

const std::string& document(size_t megabytes) {
    static std::string five = bench_data::rss_document(5u << 20);
    static std::string fifty = bench_data::rss_document(50u << 20);
    return megabytes == 5 ? five : fifty;
}

// The memory one read holds at its fullest, over the document size: the text, its
// tokens and the whole tree alive at once (the builder's own index, 4 bytes a token,
// is gone by then). Measured with malloc's own counters on a thread of its own, whose
// node chunks start empty.
size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double peak_ratio(const std::string& doc) {
    double ratio = 0;
    std::thread([&] {
        const size_t before = heap_in_use();
        orvik::xml::lexer tokens;
        tokens.read_text(doc);
        orvik::xml::node tree;
        tree.build(tokens);
        ratio = double(heap_in_use() - before) / double(doc.size());
    }).join();
    return ratio;
}

void ours(benchmark::State& state) {
    const std::string& doc = document(state.range(0));
    for (auto _ : state) {
        orvik::xml::node tree;
        tree.read_text(doc); // copies the text, as reading a file would
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
    state.counters["peak/size"] = peak_ratio(doc);
}

void libxml2_dom(benchmark::State& state) {
    const std::string& doc = document(state.range(0));
    for (auto _ : state) {
        xmlDocPtr tree = xmlReadMemory(doc.data(), int(doc.size()), "bench.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_HUGE);
        benchmark::DoNotOptimize(tree);
        xmlFreeDoc(tree);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

void pugixml_dom(benchmark::State& state) {
    const std::string& doc = document(state.range(0));
    for (auto _ : state) {
        pugi::xml_document tree;
        benchmark::DoNotOptimize(tree.load_buffer(doc.data(), doc.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

// Our throughput over another parser's, from pairs of runs on the same bytes, one right
// after the other and in turns which goes first. Page faults on this kind of virtual
// machine cost from a few to tens of microseconds as the host is busy, which swings a
// 50 MB run several times over; both runs of a pair see about the same machine. The
// median of the pairs' ratios is the figure to quote.
template <class Parse> void ours_over(benchmark::State& state, Parse other) {
    const std::string& doc = document(state.range(0));
    std::vector<double> ratios;
    for (auto _ : state) {
        double times[2];
        const bool ours_first = ratios.size() % 2 == 0;
        for (const bool run_ours : {ours_first, !ours_first}) {
            const double start = bench_data::thread_seconds();
            if (run_ours) {
                orvik::xml::node tree;
                tree.read_text(doc);
                benchmark::DoNotOptimize(tree);
            } else {
                other(doc);
            }
            times[run_ours] = bench_data::thread_seconds() - start;
        }
        ratios.push_back(times[false] / times[true]);
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["ours/other"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

void ours_over_pugixml(benchmark::State& state) {
    ours_over(state, [](const std::string& doc) {
        pugi::xml_document tree;
        benchmark::DoNotOptimize(tree.load_buffer(doc.data(), doc.size()));
    });
}

void ours_over_libxml2(benchmark::State& state) {
    ours_over(state, [](const std::string& doc) {
        xmlDocPtr tree = xmlReadMemory(doc.data(), int(doc.size()), "bench.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_HUGE);
        benchmark::DoNotOptimize(tree);
        xmlFreeDoc(tree);
    });
}

// Each parser first runs for a second untimed: on this kind of virtual machine the first
// touch of a fresh page costs tens of microseconds, and a single timed iteration of a
// slow run would otherwise be its cold one while a fast one averages many warm ones.
BENCHMARK(ours)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1);
BENCHMARK(libxml2_dom)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1);
BENCHMARK(pugixml_dom)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1);
BENCHMARK(ours_over_pugixml)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1);
BENCHMARK(ours_over_libxml2)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1);

} // namespace

BENCHMARK_MAIN();
