// The text helpers on a generated 5 MB RSS document (UTF-8, and its windows-1251 form).
// bytes_per_second is the figure: the encoding detector should reach 500 MB/s, the
// entity decoder and the UTF-8 conversion 200 MB/s.

#include "bench_data.h"
#include "content/charset_detector.h"
#include "content/encoding.h"
#include "content/entities.h"

#include <benchmark/benchmark.h>

using namespace orvik;

namespace {

// Generated on the first call and kept for the rest of the run, so later benchmarks share the same
// text. Callers pass it to run as an argument, which puts the generation before the timed loop.
const std::string& utf8_document() {
    static const std::string document = bench_data::rss_document(5u << 20);
    return document;
}

// Made from the UTF-8 document by utf8_to_ansi, itself one of the functions timed below. Each
// Cyrillic letter shrinks from two bytes to one, so this input is shorter than the UTF-8 one
// although it holds the same text.
const std::string& ansi_document() {
    static const std::string document = utf8_to_ansi(utf8_document());
    return document;
}

// Russian prose only: every letter is a two-byte sequence, the conversion's worst case.
const std::string& russian_text() {
    static const std::string text = [] {
        const std::string sentence = "Синоптики предупреждают: в выходные ожидается сильный "
                                     "снег и гололёд на дорогах, будьте осторожнее. ";
        std::string out;
        // Only whole sentences are added, so the text never ends inside a two-byte sequence; it
        // may pass 5,242,880 bytes by less than one sentence.
        while (out.size() < (5u << 20))
            out += sentence;
        return out;
    }();
    return text;
}

// Taking the callable by its own type lets the compiler inline the lambda. DoNotOptimize keeps the
// result alive, or a call whose result nobody reads could be dropped.
template <typename function>
void run(benchmark::State& state, const std::string& input, function f) {
    for (auto _ : state)
        benchmark::DoNotOptimize(f(input));
    // Counts input bytes, not output: ten passes over 5,242,880 bytes report 52,428,800, even
    // where the result is shorter or longer.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void detect_charset_utf8(benchmark::State& state) {
    run(state, utf8_document(), [](const std::string& s) { return detect_charset(s); });
}
void detect_charset_ansi(benchmark::State& state) {
    run(state, ansi_document(), [](const std::string& s) { return detect_charset(s); });
}
void decode_entities_feed(benchmark::State& state) {
    run(state, ansi_document(), [](const std::string& s) { return decode_entities(s); });
}
void decode_markup_entities_feed(benchmark::State& state) {
    run(state, ansi_document(), [](const std::string& s) { return decode_markup_entities(s); });
}
void utf8_to_ansi_feed(benchmark::State& state) {
    run(state, utf8_document(), [](const std::string& s) { return utf8_to_ansi(s); });
}
void utf8_to_ansi_russian(benchmark::State& state) {
    run(state, russian_text(), [](const std::string& s) { return utf8_to_ansi(s); });
}
void ansi_to_utf8_feed(benchmark::State& state) {
    run(state, ansi_document(), [](const std::string& s) { return ansi_to_utf8(s); });
}
void escape_xml_feed(benchmark::State& state) {
    run(state, ansi_document(), [](const std::string& s) { return escape_xml(s); });
}

BENCHMARK(detect_charset_utf8)->Unit(benchmark::kMillisecond);
BENCHMARK(detect_charset_ansi)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_entities_feed)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_markup_entities_feed)->Unit(benchmark::kMillisecond);
BENCHMARK(utf8_to_ansi_feed)->Unit(benchmark::kMillisecond);
BENCHMARK(utf8_to_ansi_russian)->Unit(benchmark::kMillisecond);
BENCHMARK(ansi_to_utf8_feed)->Unit(benchmark::kMillisecond);
BENCHMARK(escape_xml_feed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
