// Search through the item store's index at the size the program must bear: 10,000 feeds of
// 100 kept items each (1,000,000), their words drawn from a vocabulary of 6,000 Russian and
// English ones by Zipf's law, with three words planted in 0.1 %, 1 % and 10 % of the items
// ("rare", "common", "frequent").
// - BM_CandidatesAgainstScan: the candidate list of a one-word query (the newest 200 and how
//   many there are) against today's scan of the same items (each feed's items read from the
//   store, title and description searched case folded), the two back to back in each round:
//   `index_ms` and `scan_ms` the medians, `index_over_scan` the median of the rounds' ratios.
// - BM_PageAgainstTodaysSearch: the whole result page of the first 200 matches of "common"
//   (the window's search with the store, tree of the 10,000 feeds, page rendered) against
//   today's search of 300 stored documents of 50 items from the same vocabulary without a
//   store, back to back: `page_ms`, `documents_ms`, `page_over_documents` (median of ratios).
// - BM_StoreSize: the store's bytes against the text it keeps, and the index's share.
// The 1,000,000-item store is made once and kept in the system's temporary directory
// (orvik-bench-item-search/items.db, about 1 GB): its first making takes minutes.

#include "content/file_names.h"
#include "feeds/feed.h"
#include "feeds/feed_node.h"
#include "items/item_store.h"
#include "items/sqlite_handles.h"
#include "platform/tree_view.h"
#include "reading/reading_marks.h"
#include "view/news_search.h"
#include "view/rss2html.h"

#include "content/ansi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

using namespace orvik;
using orvik::items::item_store;

namespace {

constexpr int feed_count = 10000;
constexpr int items_per_feed = 100;
constexpr int document_feeds = 300;
constexpr int document_items = 50;

const char* const planted[] = {"лавина", "выборы", "погода"};
constexpr double planted_share[] = {0.001, 0.01, 0.1};
const char* const planted_names[] = {"rare", "common", "frequent"};

// Words of syllables, Russian (windows-1251) and English, with Zipf's weights.
class vocabulary {
public:
    vocabulary() {
        const std::vector<std::string> russian = {"ка", "ро", "ми",  "ст", "но", "ва",  "ле",
                                                  "ти", "за", "пре", "до", "ны", "ско", "ль"};
        const std::vector<std::string> english = {"ar", "en", "co",  "ti",  "st", "ma",
                                                  "re", "on", "ple", "der", "go", "vi"};
        std::mt19937 random(7);
        while (words_.size() < 6000) {
            const bool cyrillic = words_.size() % 3 != 0;
            const auto& syllables = cyrillic ? russian : english;
            std::string word;
            const int length = 2 + static_cast<int>(random() % 3);
            for (int i = 0; i < length; ++i)
                word += syllables[random() % syllables.size()];
            words_.push_back(cyrillic ? ansi(word) : word);
        }
        double sum = 0;
        for (size_t rank = 1; rank <= words_.size(); ++rank)
            cumulative_.push_back(sum += 1.0 / static_cast<double>(rank));
    }
    const std::string& draw(std::mt19937_64& random) const {
        const double at = std::uniform_real_distribution<double>(0, cumulative_.back())(random);
        return words_[std::lower_bound(cumulative_.begin(), cumulative_.end(), at) -
                      cumulative_.begin()];
    }

private:
    std::vector<std::string> words_;
    std::vector<double> cumulative_;
};

item_t generated_item(const vocabulary& words, std::mt19937_64& random, int feed, int n) {
    const auto sentence = [&](int length) {
        std::string text;
        for (int i = 0; i < length; ++i) {
            if (i)
                text += ' ';
            text += words.draw(random);
        }
        return text;
    };
    item_t item;
    item.id = "http://127.0.0.1/" + std::to_string(feed) + "/" + std::to_string(n);
    item.link = item.id;
    item.title = sentence(7);
    item.description = "<p>" + sentence(15) + "</p><p>" + sentence(15) + "</p>";
    for (size_t word = 0; word < std::size(planted); ++word)
        if (std::uniform_real_distribution<double>(0, 1)(random) < planted_share[word])
            item.description += " " + ansi(planted[word]);
    item.date = "Mon, 14 Dec 2026 10:00:00 GMT";
    return item;
}

std::filesystem::path bench_dir() {
    return std::filesystem::temp_directory_path() / "orvik-bench-item-search";
}

// The store of 1,000,000 items, made when the kept one is missing or of another schema.
item_store& big_store() {
    static std::unique_ptr<item_store> store = [] {
        const std::string path = (bench_dir() / "items.db").string();
        std::filesystem::create_directories(bench_dir());
        {
            auto kept = std::make_unique<item_store>(path);
            if (kept->opening().health == items::store_health::opened &&
                kept->count("feed" + std::to_string(feed_count - 1))
                        .value_or(items::item_counts{})
                        .total == items_per_feed) {
                kept->wait_for_index();
                return kept;
            }
        }
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
        auto made = std::make_unique<item_store>(path);
        const vocabulary words;
        std::mt19937_64 random(11);
        for (int first = 0; first < feed_count; first += 300) {
            std::vector<items::feed_document> batch;
            for (int feed = first; feed < std::min(feed_count, first + 300); ++feed) {
                items::feed_document document{"feed" + std::to_string(feed), {}};
                document.keep = {items::retention::rule::everything, 0};
                for (int n = 0; n < items_per_feed; ++n)
                    document.items.push_back(generated_item(words, random, feed, n));
                batch.push_back(std::move(document));
            }
            made->store_documents(std::move(batch), 1800000000 + first);
        }
        // The index takes the items in on a thread of its own.
        made->wait_for_index();
        return made;
    }();
    return *store;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The times of two things measured back to back in each round, and their medians.
struct paired_times {
    std::vector<double> first, second, ratios;
    void add(double first_ms, double second_ms) {
        first.push_back(first_ms);
        second.push_back(second_ms);
        ratios.push_back(first_ms / second_ms);
    }
    void report(benchmark::State& state, const char* first_name, const char* second_name,
                const char* ratio_name) const {
        state.counters[first_name] = median(first);
        state.counters[second_name] = median(second);
        state.counters[ratio_name] = median(ratios);
    }
};

// Today's scan of the kept items: each feed's (every `feed_step`th) read from the store and
// searched.
size_t scan_store(const item_store& store, const std::string& word, int feed_step) {
    search_query query;
    query.text = ansi(word);
    search_matcher matcher(query);
    size_t found = 0;
    for (int feed = 0; feed < feed_count; feed += feed_step)
        for (const auto& item : store.feed_items("feed" + std::to_string(feed)))
            found += matcher.holds(item.fields.title, "windows-1251") ||
                     matcher.holds(item.fields.description, "windows-1251");
    return found;
}

// The words asked for: the planted ones, beginnings of two and three letters that begin a
// fifth and a hundredth of the vocabulary's Russian words, and one letter.
struct bench_query {
    const char* name;
    const char* word;
};
const bench_query bench_queries[] = {
    {"rare", planted[0]},  {"common", planted[1]}, {"frequent", planted[2]},
    {"beginning_2", "ка"}, {"beginning_3", "кан"}, {"one_letter", "к"},
};

void BM_CandidatesAgainstScan(benchmark::State& state) {
    item_store& store = big_store();
    const bench_query& chosen = bench_queries[state.range(0)];
    const std::string word = chosen.word;
    // With feeds chosen, each match's item is read for its feed.
    const bool filtered = state.range(1) != 0;
    state.SetLabel(std::string(chosen.name) + (filtered ? " in chosen feeds" : ""));
    items::search_options options;
    options.limit = 200;
    if (filtered) {
        options.feeds.emplace();
        for (int feed = 0; feed < feed_count; feed += 2)
            options.feeds->push_back("feed" + std::to_string(feed));
    }
    paired_times times;
    size_t total = 0, scanned = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const auto found = store.find_items(ansi(word), options);
        const double index_ms = milliseconds_since(started);
        total = found.total;
        const auto scan_started = std::chrono::steady_clock::now();
        scanned = scan_store(store, word, filtered ? 2 : 1);
        times.add(index_ms, milliseconds_since(scan_started));
    }
    times.report(state, "index_ms", "scan_ms", "index_over_scan");
    state.counters["found"] = static_cast<double>(total);
    state.counters["scan_found"] = static_cast<double>(scanned);
}
BENCHMARK(BM_CandidatesAgainstScan)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0}})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// The 10,000 feeds of the big store in a tree, 50 to a folder.
struct feed_tree {
    platform::tree_view tree;
    explicit feed_tree(int feeds, bool with_identity) {
        platform::tree_node* folder = nullptr;
        for (int i = 0; i < feeds; ++i) {
            if (i % 50 == 0) {
                const std::string name = "Folder " + std::to_string(i / 50);
                auto record = std::make_unique<feed_t>();
                record->title = name;
                folder = &tree.add(nullptr, name, std::move(record));
            }
            const std::string title = "Feed " + std::to_string(i);
            auto record = std::make_unique<feed_t>();
            record->title = title;
            record->xmlUrl = "http://127.0.0.1:9/" + std::to_string(i) + "/rss";
            if (with_identity)
                record->feedId = "feed" + std::to_string(i);
            tree.add(folder, title, std::move(record));
        }
    }
};

// 300 stored documents of 50 items, as today's search reads them.
struct stored_documents {
    std::string feeds_dir;
    feed_tree feeds{document_feeds, false};
    stored_documents() {
        const auto dir = bench_dir() / "rss";
        std::filesystem::create_directories(dir);
        feeds_dir = dir.string() + "/";
        const vocabulary words;
        std::mt19937_64 random(13);
        int i = 0;
        feeds.tree.for_each([&](platform::tree_node& node) {
            feed_t& record = *record_of(node);
            if (!record.xmlUrl.is_set())
                return;
            std::string document = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<rss "
                                   "version=\"2.0\">\n<channel>\n<title>Feed " +
                                   std::to_string(i) + "</title>\n";
            for (int n = 0; n < document_items; ++n) {
                const item_t item = generated_item(words, random, i, n);
                document += "<item><title>" + item.title + "</title><link>" + item.link +
                            "</link><guid>" + item.id + "</guid><description><![CDATA[" +
                            item.description + "]]></description><pubDate>" + item.date +
                            "</pubDate></item>\n";
            }
            std::ofstream(feeds_dir + document_file_name(record), std::ios::binary)
                << document << "</channel>\n</rss>\n";
            ++i;
        });
    }
};

void BM_PageAgainstTodaysSearch(benchmark::State& state) {
    item_store& store = big_store();
    static feed_tree big_tree(feed_count, true);
    static stored_documents documents;
    search_query query;
    query.text = ansi(planted[1]);
    query.page_size = 200;
    paired_times times;
    size_t page_items = 0, document_page_items = 0;
    for (auto _ : state) {
        rss2html generator;
        search_hooks hooks;
        hooks.items = &store;
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            render_news_search(generator, big_tree.tree, "/nonexistent/", query, hooks).size());
        const double page_ms = milliseconds_since(started);
        page_items = generator.item_count();
        rss2html today;
        const auto today_started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            render_news_search(today, documents.feeds.tree, documents.feeds_dir, query).size());
        times.add(page_ms, milliseconds_since(today_started));
        document_page_items = today.item_count();
    }
    times.report(state, "page_ms", "documents_ms", "page_over_documents");
    state.counters["page_items"] = static_cast<double>(page_items);
    state.counters["documents_page_items"] = static_cast<double>(document_page_items);
}
BENCHMARK(BM_PageAgainstTodaysSearch)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_StoreSize(benchmark::State& state) {
    item_store& store = big_store();
    const std::string path = store.path();
    double text = 0, index = 0;
    for (auto _ : state) {
        auto db = items::database::open(path, false);
        items::statement sum(db, "SELECT sum(length(identity) + length(title) + length(link) + "
                                 "length(description) + length(author) + length(category) + "
                                 "length(date)) FROM items");
        if (sum.step())
            text = static_cast<double>(sum.integer(0));
        items::statement pages(db, "SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'item_index%'");
        if (pages.step())
            index = static_cast<double>(pages.integer(0));
    }
    const double size = static_cast<double>(std::filesystem::file_size(path));
    state.counters["store_MB"] = size / (1 << 20);
    state.counters["text_MB"] = text / (1 << 20);
    state.counters["store_over_text"] = size / text;
    state.counters["index_MB"] = index / (1 << 20);
    state.counters["index_over_text"] = index / text;
}
BENCHMARK(BM_StoreSize)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
