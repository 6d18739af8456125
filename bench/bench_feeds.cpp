// The feed list at the size of a heavy user: 10,000 feeds in 500 folders. Loading the
// file, filling the tree and saving it again should each stay well under 200 ms.

#include "core/secret_store.h"
#include "feeds/opml2tree.h"
#include "platform/tree_view.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr int folders = 500;
constexpr int feeds_per_folder = 20;

// The list as the program writes it, in a scratch directory that lives for the run.
struct bench_list {
    std::filesystem::path dir;
    std::string path;
    // One store shared by every list the benchmarks build.
    std::shared_ptr<orvik::secret_store> secrets;

    bench_list() {
        // The process id keeps runs going on at the same time out of each other's directory.
        dir = std::filesystem::temp_directory_path() /
              ("orvik-bench-feeds-" + std::to_string(::getpid()));
        // Has to come before the file is opened: an output stream creates a file but not its
        // directory.
        std::filesystem::create_directories(dir);
        path = (dir / "feeds.opml").string();
        secrets = std::make_shared<orvik::secret_store>((dir / "secret.key").string());
        // Binary mode keeps the \r\n written below as it is. The text is plain ASCII, so its bytes
        // are the same in windows-1251. The stream closes when the constructor ends, before anyone
        // can read the path.
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<opml version=\"1.0\">\r\n"
               "    <head />\r\n    <body>\r\n";
        for (int f = 0; f < folders; ++f) {
            // Odd folders are marked expanded and even ones are not, so restore_expanded meets
            // both states.
            out << "        <outline title=\"Folder " << f << "\" text=\"Folder " << f
                << "\" expanded=\"" << (f % 2 ? "true" : "false") << "\">\r\n";
            // The folder number in the host and the feed number in the query make every address
            // different. The ETag is distinct too, as i stays below 100: feed 7 of folder 3 gets
            // 307.
            for (int i = 0; i < feeds_per_folder; ++i)
                out << "            <outline title=\"Feed " << f << "." << i
                    << " &amp; news\" text=\"Feed " << f << "." << i
                    << " &amp; news\" xmlUrl=\"https://news" << f << ".example.org/rss?feed=" << i
                    << "&amp;lang=ru\" state=\"active\" interval=\"0,5\" count=\"" << i
                    << "\" countUpdated=\"1\" dateModified=\"14.12.2026 10:00:00\" "
                       "datePrevious=\"13.12.2026 10:00:00\" ETag=\"&quot;"
                    << f * 100 + i << "&quot;\" type=\"rss\" />\r\n";
            out << "        </outline>\r\n";
        }
        out << "    </body>\r\n</opml>\r\n";
    }
    // Also takes away the saved.opml that BM_save leaves in this directory.
    ~bench_list() { std::filesystem::remove_all(dir); }
};

// Written on first use and deleted when the program exits, so all the benchmarks here read one
// file.
bench_list& list_file() {
    static bench_list file;
    return file;
}

void BM_load(benchmark::State& state) {
    orvik::opml2tree list{list_file().secrets};
    // The same list object is loaded again and again, so each pass after the first starts from a
    // list that is already loaded.
    for (auto _ : state)
        benchmark::DoNotOptimize(list.load(list_file().path));
    // Counts feeds only, 500 * 20 = 10,000 per pass; the folders are left out.
    state.SetItemsProcessed(state.iterations() * folders * feeds_per_folder);
}

// What a start does with the list: the file read into records and the tree filled with them.
void BM_load_and_fill(benchmark::State& state) {
    orvik::opml2tree list{list_file().secrets};
    platform::tree_view tree;
    list.attach(&tree);
    for (auto _ : state) {
        list.load(list_file().path);
        list.fill();
        list.restore_expanded();
    }
    state.SetItemsProcessed(state.iterations() * folders * feeds_per_folder);
}

void BM_fill(benchmark::State& state) {
    orvik::opml2tree list{list_file().secrets};
    platform::tree_view tree;
    list.load(list_file().path);
    list.attach(&tree);
    // Loading and attaching are done once, outside the timing. The tree is not emptied here
    // between passes, so from the second pass on fill meets the nodes of the pass before.
    for (auto _ : state) {
        list.fill();
        list.restore_expanded();
    }
    state.counters["nodes"] = static_cast<double>(tree.size());
}

void BM_save(benchmark::State& state) {
    orvik::opml2tree list{list_file().secrets};
    platform::tree_view tree;
    list.load(list_file().path);
    list.attach(&tree);
    list.fill();
    // A separate file, so that the list the other benchmarks load stays unchanged.
    const std::string out = (list_file().dir / "saved.opml").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.save(out));
    // Read after the loop, when at least one save has run; file_size throws if the file does not
    // exist.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
}

// Looking nodes up by position and selecting them, as a view scrolling the tree does.
void BM_select_by_position(benchmark::State& state) {
    orvik::opml2tree list{list_file().secrets};
    platform::tree_view tree;
    list.load(list_file().path);
    list.attach(&tree);
    list.fill();
    size_t position = 0;
    for (auto _ : state) {
        platform::tree_node* node = tree.node_at(position);
        tree.select(node);
        benchmark::DoNotOptimize(node->absolute_index());
        // A prime step jumps about the tree, and unless the size is a multiple of 7919 it reaches
        // every position before repeating. With 10,500 nodes the positions go 0, 7919, 5338. The
        // tree must not be empty, or the remainder would divide by zero.
        position = (position + 7919) % tree.size();
    }
}

} // namespace

BENCHMARK(BM_load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_and_fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_select_by_position);
BENCHMARK_MAIN();
