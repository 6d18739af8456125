// The feed parser against the XML layer it stands on, on the same 5 MB RSS 2.0 document
// (goal: at least half the XML layer's bytes per second), and the date reader on feed
// dates (goal: a million dates per second).

#include "bench_data.h"
#include "content/channel.h"
#include "content/date_parser.h"
#include "xml/node.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string>

using namespace orvik;

namespace {

// Generated once and shared, so the XML layer and the feed parser are measured on identical bytes.
// The callers fetch it before their loops, which keeps the generation out of the timing.
const std::string& document() {
    static const std::string five = bench_data::rss_document(5u << 20);
    return five;
}

void xml_scan_and_build(benchmark::State& state) {
    const std::string& doc = document();
    for (auto _ : state) {
        // The lexer and the tree are new in each pass, so the time includes allocating and freeing
        // them.
        orvik::xml::lexer tokens;
        tokens.read_text(doc); // copies the text, as reading a file would
        orvik::xml::node root;
        root.build(tokens);
        benchmark::DoNotOptimize(root);
    }
    // Both factors are widened before the multiplication: 1,000 passes over 5,242,880 bytes
    // already exceed what 32 bits can hold.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

void channel_parse(benchmark::State& state) {
    const std::string& doc = document();
    size_t items = 0;
    for (auto _ : state) {
        channel_t channel;
        channel.parse_text(doc);
        // Kept outside the loop because the channel is gone when its pass ends. Every pass parses
        // the same text, so the last count stands for them all.
        items = channel.size();
        benchmark::DoNotOptimize(channel);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
    state.counters["items"] = double(items);
}

// The work of channel_parse plus two more steps, so the difference between the two results is the
// cost of conversion and entity decoding. The conversion needs channel.encoding and therefore has
// to follow the parsing.
void channel_parse_convert_decode(benchmark::State& state) {
    const std::string& doc = document();
    for (auto _ : state) {
        channel_t channel;
        channel.parse_text(doc);
        channel.convert_channel(channel.encoding, true);
        channel.decode_channel_entities();
        benchmark::DoNotOptimize(channel);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

template <size_t n>
void read_dates(benchmark::State& state, const std::array<const char*, n>& dates) {
    std::array<std::string, n> texts;
    // The strings are made before the loop, so that building them is not counted as reading dates.
    for (size_t i = 0; i < n; ++i)
        texts[i] = dates[i];
    size_t next = 0;
    for (auto _ : state) {
        const date_parser date(texts[next]);
        benchmark::DoNotOptimize(date.value());
        // Goes round the dates without a division in the timed loop: with four of them, 0, 1, 2,
        // 3, 0. The array must hold at least one date.
        next = next + 1 == n ? 0 : next + 1;
    }
    // One date is read per pass, so items per second are dates per second.
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The samples differ in what a reader must cope with: a zone name or a numeric offset either side
// of zero, a one-digit day, a two-digit year. The result is an average over the four.
void rfc822_dates(benchmark::State& state) {
    static const std::array<const char*, 4> dates{
        "Mon, 05 Jan 2004 10:20:30 GMT", "Tue, 6 Jan 2004 08:00:00 +0300",
        "Wed, 07 Jan 2004 23:59:59 -0500", "Thu, 08 Jan 04 12:00:00 +0100"};
    read_dates(state, dates);
}

// Covers an offset, Z, a space in place of the T, and a time without seconds.
void iso8601_dates(benchmark::State& state) {
    static const std::array<const char*, 4> dates{
        "2004-01-05T10:20:30+03:00", "2004-01-05T10:20:30Z", "2004-01-05 10:20:30-05:00",
        "2004-01-05T10:20+03:00"};
    read_dates(state, dates);
}

void date_text_of_a_parsed_date(benchmark::State& state) {
    // Built once outside the loop, so only the making of the text is timed.
    const date_parser date("Mon, 05 Jan 2004 10:20:30 GMT");
    for (auto _ : state)
        benchmark::DoNotOptimize(date.text());
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

BENCHMARK(xml_scan_and_build)->Unit(benchmark::kMillisecond);
BENCHMARK(channel_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(channel_parse_convert_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(rfc822_dates);
BENCHMARK(iso8601_dates);
BENCHMARK(date_text_of_a_parsed_date);

BENCHMARK_MAIN();
