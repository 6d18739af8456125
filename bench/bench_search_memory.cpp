// The memory a marked search takes over a stored feed whose one item is huge: a one-letter
// query over an item of 15 MB of escaped HTML, in which the letter is on every line, in the
// text, the tags and their attribute values. The search runs as the window runs it (case
// folded, the matches marked, the result page made). "peak_rss_MB" is the process's peak
// resident memory (the document written to disk before included), "page_MB" the page made,
// "item_MB" the item's description; a program of its own, so that nothing else counts.

#include "content/file_names.h"
#include "feeds/feed.h"
#include "platform/tree_view.h"
#include "view/news_search.h"
#include "view/rss2html.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/resource.h>

using namespace orvik;

namespace {

constexpr size_t item_bytes = 15u << 20;

std::string huge_item_document() {
    // The markup is escaped, as many feeds write it, so the page generator makes it live.
    const std::string line = "&lt;p class=&quot;a&quot;&gt;A banana and a cat, "
                             "&lt;a href=&quot;http://a.example/a?a=a&amp;amp;b=a&quot;&gt;"
                             "a link&lt;/a&gt; &amp;amp; &lt;b&gt;aaaa&lt;/b&gt;&lt;/p&gt;\n";
    std::string document = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<rss "
                           "version=\"2.0\"><channel><title>Huge</title>\n<item><title>A title"
                           "</title><link>http://a.example/</link><description>";
    document.reserve(item_bytes + 1024);
    while (document.size() < item_bytes)
        document += line;
    return document + "</description><pubDate>Mon, 02 Jan 2023 10:00:00 GMT</pubDate>"
                      "</item>\n</channel></rss>\n";
}

double peak_rss_megabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

void BM_OneLetterSearchOverA15MBItem(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "orvik-bench-search-memory";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string feeds_dir = dir.string() + "/";
    const std::string url = "http://huge.example/rss";
    {
        std::ofstream(feeds_dir + document_file_name(url), std::ios::binary)
            << huge_item_document();
    }
    platform::tree_view tree;
    auto record = std::make_unique<feed_t>();
    record->title = std::string("Huge");
    record->xmlUrl = url;
    tree.add(nullptr, "Huge", std::move(record));
    double page_megabytes = 0;
    for (auto _ : state) {
        rss2html generator;
        const std::string& page = render_news_search(generator, tree, feeds_dir, {"a"});
        page_megabytes = static_cast<double>(page.size()) / (1 << 20);
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["peak_rss_MB"] = peak_rss_megabytes();
    state.counters["page_MB"] = page_megabytes;
    state.counters["item_MB"] = static_cast<double>(item_bytes) / (1 << 20);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OneLetterSearchOverA15MBItem)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
