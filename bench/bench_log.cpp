// One append to the download log, measured with the log already holding 0 to 200,000
// lines (a 1,000-feed run with logging on writes about 200,000): the cost must stay flat.

#include "log/download_log.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string report_line = "URL: http://127.0.0.1:8080/feeds/feed-0421.xml";

void BM_LogAppendAtLength(benchmark::State& state) {
    orvik::download_log log;
    for (int64_t i = 0; i < state.range(0); ++i)
        log.append("12:00:00", 1, "Feed", report_line, i);
    int64_t total = state.range(0);
    for (auto _ : state) {
        log.append("12:00:00", 1, "Feed", report_line, ++total);
        benchmark::DoNotOptimize(log.text().size());
    }
    state.SetLabel(std::to_string(log.line_count()) + " lines at the end");
}
BENCHMARK(BM_LogAppendAtLength)->Arg(0)->Arg(10'000)->Arg(100'000)->Arg(200'000);

void BM_LogAppend200000Lines(benchmark::State& state) {
    for (auto _ : state) {
        orvik::download_log log;
        for (int i = 0; i < 200'000; ++i)
            log.append("12:00:00", i % 3, "Feed", report_line, i);
        benchmark::DoNotOptimize(log.text().size());
    }
}
BENCHMARK(BM_LogAppend200000Lines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
