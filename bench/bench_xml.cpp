// Scanning and building generated RSS documents of 5 MB and 50 MB with our XML library,
// against libxml2 (DOM) and pugixml on the same bytes. bytes_per_second is the figure;
// "peak/size" is the most memory our scan and build held at once, over the document size.

#include "bench_data.h"
#include "xml/node.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <libxml/parser.h>
#include <new>
#include <pugixml.hpp>
#include <thread>

namespace {

std::atomic<size_t> live_bytes{0}, peak_bytes{0};

void note_allocation(size_t size) {
    const size_t now = live_bytes.fetch_add(size) + size;
    size_t peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
}

const std::string& document(size_t megabytes) {
    static std::string five = bench_data::rss_document(5u << 20);
    static std::string fifty = bench_data::rss_document(50u << 20);
    return megabytes == 5 ? five : fifty;
}

// The most memory one read holds at once, over the document size. Measured on a thread
// of its own, whose node pool starts empty, so that the pool's blocks count.
double peak_ratio(const std::string& doc) {
    double ratio = 0;
    std::thread([&] {
        const size_t before = live_bytes.load();
        peak_bytes = before;
        orvikxml::node tree;
        tree.read_text(doc);
        ratio = double(peak_bytes.load() - before) / double(doc.size());
    }).join();
    return ratio;
}

void ours(benchmark::State& state) {
    const std::string& doc = document(state.range(0));
    for (auto _ : state) {
        orvikxml::node tree;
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

BENCHMARK(ours)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(libxml2_dom)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(pugixml_dom)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(size_t size) {
    note_allocation(size);
    auto* block = static_cast<size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* pointer) noexcept {
    if (!pointer)
        return;
    auto* block = reinterpret_cast<size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    live_bytes -= *block;
    std::free(block);
}

void operator delete(void* pointer, size_t) noexcept {
    operator delete(pointer);
}

BENCHMARK_MAIN();
