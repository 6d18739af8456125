// Times the real main window with the real web engine, offscreen, on a scratch program
// directory. One measurement per run, printed as "name value unit":
//   bench_window startup [FEEDS]
//                          process start to a usable window with 1,000 (or FEEDS) feeds in
//                          folders of 50 (the first feed's page shown; the web engine's first
//                          start included, the benchmark's writing of its scratch files left
//                          out), and the window process's resident memory then;
//                          ORVIK_BENCH_KEEP_PAGE=DIR keeps the pages (html/, css/) there
//   bench_window startup_kept [FEEDS] [KEPT]
//                          a start on 10,000 (or FEEDS) feeds, each with 100 (or KEPT) items
//                          kept in the item store after they left its document: from the
//                          session's start to the first page shown, and the resident memory
//                          of the window's process and of all the program's processes then
//   bench_window select    selecting 100 feeds in turn whose pages exist: the median and
//                          the slowest time from the selection to the page shown, and
//                          whether selecting items reloaded the page
//   bench_window close     closing while 3 workers download slow feeds, to the end of the
//                          program-wide objects
//   bench_window log [FEEDS]
//                          a refresh of 1,000 (or FEEDS) feeds served on 127.0.0.1 with the
//                          download log on and its window open: the longest time the window's
//                          event loop was held, the longest time the progress in the status
//                          bar stood still, the run's time, the log's size, how often a
//                          worker waited for the main thread, and plain curl's time for the
//                          same feeds from the same server (which answers with TCP_NODELAY;
//                          ORVIK_BENCH_SERVER=http://127.0.0.1:PORT takes another server of
//                          /feedN.xml instead, ORVIK_BENCH_NO_LOG leaves the log off)
//   bench_window unchanged [FEEDS]
//                          a second refresh of 300 (or FEEDS) feeds that all answer 304:
//                          its time and the processor time of all the program's processes
//   bench_window sync [FEEDS]
//                          syncs with nothing changed after a refresh, a list of 23 (or FEEDS)
//                          feeds of 20 items on the feeds' host of a Tiny Tiny RSS server, the
//                          last 3 (or ORVIK_BENCH_MISSING) gone from it
//                          (ORVIK_BENCH_TTRSS: its address, ORVIK_BENCH_FEEDS_HOST, and
//                          ORVIK_BENCH_FEEDS_DIR where that host serves files from; run by
//                          sync_bench.sh): as a new user, the first sync subscribes them,
//                          then a refresh and its sync, then 7 syncs with nothing changed by
//                          the feeds menu's command and 5 refreshes with nothing new, the
//                          sync each one runs at its end: each one's time, and the medians
//   bench_window memory    reading 18 feeds in turn (one of 5 MB): the window process's
//                          resident memory then, against bench_bare_view, a bare web view
//                          that loads the same 18 pages in turn
//   bench_window long      selecting a 60 KB feed, a 5 MB one (2,477 items), one of
//                          10,000 items and a 60 KB one with 2,000 items kept in the item
//                          store after they left it: the time from the selection to
//                          the page's first paint, to its news list filled and to its load
//                          finished, and the longest time the event loop was held meanwhile
// For a breakdown of select: ORVIK_BENCH_DOC_KB (document size, 60 by default),
// ORVIK_BENCH_NO_IMG (items without images), ORVIK_BENCH_NO_DELAY (the tree's selection
// shown at once), ORVIK_BENCH_TRACE (every selection's time); for long, ORVIK_BENCH_NO_LIST
// (the news list hidden, so not filled); for memory, ORVIK_BENCH_TRIM (what malloc_trim would
// give back at the end); for any mode, ORVIK_BENCH_SLICES=MS (every event the main thread
// handled for longer than MS milliseconds: its time, receiver and event type, on stderr).

#include "app/debug_form.h"
#include "app/main_form.h"
#include "bench_data.h"
#include "content/ansi.h"
#include "content/file_names.h"
#include "core/settings.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "items/kept_document.h"
#include "platform/qt/qt_web_view.h"
#include "resident_memory.h"
#include "session/session.h"
#include "sync/ttrss_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orvik;

namespace {

using clock_type = std::chrono::steady_clock;
const clock_type::time_point process_start = clock_type::now();

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// Sleeps between events rather than spinning: on a small machine a busy wait takes the
// processor from the engine being timed. The ticker bounds each sleep.
bool wait_for(const std::function<bool()>& done, int limit_ms = 30000) {
    QElapsedTimer timer;
    timer.start();
    QTimer ticker;
    ticker.start(5);
    while (!done() && timer.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string feed_address(const std::string& server, int n) {
    return server + "/feed" + std::to_string(n) + ".xml";
}

// A list of `count` feeds in folders of 50, the first feed at the top.
void write_list(const std::string& path, const std::string& server, int count) {
    std::string body =
        "<outline title=\"Feed 0\" type=\"rss\" xmlUrl=\"" + feed_address(server, 0) + "\" />";
    for (int n = 1; n < count; ++n) {
        if (n % 50 == 1)
            body += "<outline title=\"Folder " + std::to_string(n / 50) + "\">";
        body += "<outline title=\"Feed " + std::to_string(n) + "\" type=\"rss\" xmlUrl=\"" +
                feed_address(server, n) + "\" />";
        if (n % 50 == 0 || n + 1 == count)
            body += "</outline>";
    }
    write_file(path,
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\"><head/><body>" +
                   body + "</body></opml>");
}

void store_documents(const std::string& home, const std::string& server, int count) {
    const char* size = std::getenv("ORVIK_BENCH_DOC_KB");
    std::string document = bench_data::rss_document((size ? std::atoi(size) : 60) * 1024);
    if (std::getenv("ORVIK_BENCH_NO_IMG"))
        for (size_t at; (at = document.find("&lt;img")) != std::string::npos;)
            document.erase(at, document.find("/&gt;", at) + 5 - at);
    for (int n = 0; n < count; ++n)
        write_file(home + "/rss/" + document_file_name(feed_address(server, n)), document);
}

struct scratch_home {
    QTemporaryDir dir;
    std::string path = dir.path().toStdString();
    scratch_home() {
        ::setenv("ORVIK_HOME", path.c_str(), 1);
        for (const char* sub : {"/rss", "/html"})
            std::filesystem::create_directories(path + sub);
    }
};

// Offline, selections shown at once; true once the first page has loaded. `loads` counts
// the main view's loads from now on.
bool show_first_page_offline(TMainForm& form, int& loads) {
    QObject::connect(form.main_view(), &QWebEngineView::loadFinished, [&] { ++loads; });
    form.action("OffLineAction")->trigger();
    form.set_selection_delay(0);
    form.show();
    return wait_for([&] { return loads > 0; });
}

// The store of a list of `feeds` feeds, each with `kept` items that left its document and
// one item still in it.
void fill_store(const std::string& path, const std::string& server, int feeds, int kept) {
    orvik::items::item_store store(path);
    constexpr int batch = 500;
    for (int first = 0; first < feeds; first += batch) {
        std::vector<orvik::items::feed_document> earlier, current;
        for (int n = first; n < std::min(feeds, first + batch); ++n) {
            const std::string address = feed_address(server, n);
            earlier.push_back({url_to_file_name(address), {}});
            current.push_back({url_to_file_name(address), {}});
            for (int i = 0; i <= kept; ++i) {
                orvik::item_t item;
                item.id = address + "/item/" + std::to_string(i);
                item.link = item.id;
                item.title = "Item " + std::to_string(i) + " of feed " + std::to_string(n);
                item.date = "Mon, 14 Dec 2026 10:00:00 GMT";
                item.description = "<p>The text of a kept item, as long as a short news "
                                   "item's: a few sentences that tell what happened.</p>";
                (i < kept ? earlier : current).back().items.push_back(std::move(item));
            }
        }
        store.store_documents(std::move(earlier), 1);
        store.store_documents(std::move(current), 2);
    }
}

// A start on `feeds` feeds: process start to a usable window, or, given `kept`, on a store
// holding that many items for each feed that left its document (made before: the time is the
// session's start to the first page shown) and the memory of all the program's processes too.
int startup(int feeds, std::optional<int> kept = std::nullopt) {
    // The scratch files are the benchmark's setting, not the program's start: the time
    // spent writing them is left out (a bare view has none to write).
    const auto writing = clock_type::now();
    scratch_home home;
    const std::string server = "http://127.0.0.1:9";
    write_list(home.path + "/feeds.opml", server, feeds);
    store_documents(home.path, server, 1);
    if (kept && *kept > 0)
        fill_store(home.path + "/items.db", server, feeds, *kept);
    const double written = ms_since(writing);
    const auto start = kept ? clock_type::now()
                            : process_start + std::chrono::duration_cast<clock_type::duration>(
                                                  clock_type::now() - writing);
    orvik::session program(orvik::find_program_dir());
    const double session_ready = ms_since(start);
    TMainForm form(program, {QString::fromStdString(home.path + "/feeds.opml")});
    const double form_built = ms_since(start);
    bool shown = false;
    QObject::connect(form.main_view(), &QWebEngineView::loadFinished, [&] { shown = true; });
    form.show();
    if (!wait_for([&] { return shown; }))
        return 1;
    const double usable = ms_since(start);
    // Usable means it answers: the time until the event loop is free again counts.
    QElapsedTimer answer;
    answer.start();
    QCoreApplication::processEvents();
    // ORVIK_BENCH_KEEP_PAGE=DIR: the pages and their style sheets kept there, for a bare
    // view to show the same first page.
    if (const char* keep = std::getenv("ORVIK_BENCH_KEEP_PAGE")) {
        namespace fs = std::filesystem;
        for (const char* sub : {"html", "css"})
            if (fs::exists(home.path + "/" + sub))
                fs::copy(home.path + "/" + sub, std::string(keep) + "/" + sub,
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    const std::string name = "startup_" + std::to_string(feeds) + "_feeds" +
                             (kept ? "_" + std::to_string(*kept) + "_kept" : "");
    std::printf("%s %.1f ms (tree: %zu nodes, next events %lld ms)\n%s_resident %ld KB\n"
                "startup_phases: files written in %.1f ms (left out), program parts %.1f ms, "
                "window built %.1f ms, first page %.1f ms\n",
                name.c_str(), usable, form.feed_tree().size(), answer.elapsed(), name.c_str(),
                resident_kb(), written, session_ready, form_built, usable);
    if (kept)
        std::printf("%s_all_processes_pss %ld KB\n", name.c_str(), tree_proportional_kb());
    return 0;
}

int select_feeds() {
    scratch_home home;
    const std::string server = "http://127.0.0.1:9";
    const int count = 100;
    write_list(home.path + "/feeds.opml", server, count);
    store_documents(home.path, server, count);
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(home.path + "/feeds.opml")});
    int loads = 0;
    QObject::connect(form.main_view(), &QWebEngineView::loadFinished, [&] { ++loads; });
    // The generated items name images on hosts this machine cannot reach; offline, the
    // page is done without waiting for them.
    form.action("OffLineAction")->trigger();
    if (std::getenv("ORVIK_BENCH_NO_DELAY"))
        form.set_selection_delay(0);
    form.show();
    if (!wait_for([&] { return loads > 0; }))
        return 1;
    std::vector<platform::tree_node*> feeds;
    form.feed_tree().for_each([&](platform::tree_node& node) {
        if (!orvik::is_folder_node(node))
            feeds.push_back(&node);
    });
    // The first pass makes the pages; the second shows pages that exist. Two moments are
    // timed: the new page's document parsed and laid out for its first paint ("shown"),
    // and the engine's load finished, which also waits for every image.
    std::vector<double> times, shown_times;
    auto& view = *form.main_view();
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 1; i < feeds.size(); ++i) {
            const int before = loads;
            const auto start = clock_type::now();
            form.feed_tree().select(feeds[i]);
            const QString page =
                QString::fromStdString(page_file_name(*orvik::record_of(*feeds[i])->xmlUrl));
            double shown = -1;
            bool asking = false;
            const bool loaded = wait_for([&] {
                if (shown < 0 && !asking) {
                    asking = true;
                    view.page()->runJavaScript(
                        "document.readyState + ' ' + location.href",
                        QWebEngineScript::ApplicationWorld, [&](const QVariant& state) {
                            asking = false;
                            const QString text = state.toString();
                            if (shown < 0 && !text.startsWith("loading") && text.endsWith(page))
                                shown = ms_since(start);
                        });
                }
                return loads > before && shown >= 0;
            });
            if (!loaded) {
                std::fprintf(stderr, "no page for %s (pass %d)\n", feeds[i]->text().c_str(), pass);
                return 1;
            }
            if (std::getenv("ORVIK_BENCH_TRACE"))
                std::fprintf(stderr, "%s shown %.1f ms, loaded %.1f ms\n", feeds[i]->text().c_str(),
                             shown, ms_since(start));
            if (pass == 1) {
                times.push_back(ms_since(start));
                shown_times.push_back(shown);
            }
        }
    }
    std::sort(shown_times.begin(), shown_times.end());
    std::printf("select_feed_shown_median %.1f ms\nselect_feed_shown_slowest %.1f ms\n",
                shown_times[shown_times.size() / 2], shown_times.back());
    std::sort(times.begin(), times.end());
    const int before_items = loads;
    auto& list = form.news_list();
    for (size_t row = 0; row < list.size(); ++row) {
        list.select(&list[row]);
        QCoreApplication::processEvents();
    }
    wait_for([] { return false; }, 300);
    std::printf("select_feed_loaded_median %.1f ms\nselect_feed_loaded_slowest %.1f ms\n"
                "item_selections_reloading %d of %zu\n",
                times[times.size() / 2], times.back(), loads - before_items, list.size());
    return 0;
}

// The moment of the page's first contentful paint, in milliseconds since the epoch as the
// page's clock tells it; 0 while there is none, or the page is not `page`.
const char* first_paint_script =
    "(() => { const paint = performance.getEntriesByName('first-contentful-paint')[0];"
    " return decodeURIComponent(location.href) + ' ' +"
    " (paint ? performance.timeOrigin + paint.startTime : 0); })()";

double epoch_ms() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int long_feeds() {
    scratch_home home;
    const std::string server = "http://127.0.0.1:9";
    // Feed 0 stands between the timed ones, so that each selection changes the page.
    struct timed_feed {
        const char* name;
        size_t bytes;
    };
    const timed_feed timed[] = {{"60kb", 60 * 1024},
                                {"5mb", 5 * 1024 * 1024},
                                {"10000_items", 0},
                                {"60kb_2000_kept", 60 * 1024}};
    constexpr int timed_count = 4;
    constexpr int kept_items = 2000;
    write_list(home.path + "/feeds.opml", server, timed_count + 1);
    write_file(home.path + "/rss/" + document_file_name(feed_address(server, 0)),
               bench_data::rss_document(2 * 1024));
    size_t expected_rows[timed_count] = {};
    for (int n = 0; n < timed_count; ++n) {
        std::string document = bench_data::rss_document(timed[n].bytes);
        if (timed[n].bytes == 0) {
            // Ten thousand items of the generated kind.
            document = bench_data::rss_document(24u << 20);
            size_t at = 0;
            for (int items = 0; items <= 10000 && at != std::string::npos; ++items)
                at = document.find("<item>", at + 1);
            if (at != std::string::npos)
                document.replace(at, std::string::npos, "</channel>\n</rss>\n");
        }
        for (size_t at = 0; (at = document.find("<item>", at)) != std::string::npos; ++at)
            ++expected_rows[n];
        write_file(home.path + "/rss/" + document_file_name(feed_address(server, n + 1)), document);
    }
    orvik::session program(orvik::find_program_dir());
    {
        // The last feed's items of earlier downloads, gone from its document since.
        const std::string address = feed_address(server, timed_count);
        orvik::items::feed_document earlier{url_to_file_name(address), {}};
        for (int n = 0; n < kept_items; ++n) {
            orvik::item_t item;
            item.id = address + "/kept/" + std::to_string(n);
            item.link = item.id;
            item.title = "Kept item " + std::to_string(n);
            item.date = "Mon, 14 Dec 2026 10:00:00 GMT";
            item.description = "<p>The text of a kept item, as long as a short news item's: "
                               "a few sentences that tell what happened.</p>";
            earlier.items.push_back(std::move(item));
        }
        earlier.keep = {orvik::items::retention::rule::everything, 0};
        program.kept_items->store_documents({earlier}, 1);
        const orvik::channel_t current(home.path + "/rss/" + document_file_name(address));
        program.kept_items->store_documents(
            {orvik::items::kept_document(url_to_file_name(address), current)}, 2);
        expected_rows[timed_count - 1] += kept_items;
    }
    TMainForm form(program, {QString::fromStdString(home.path + "/feeds.opml")});
    int loads = 0;
    if (!show_first_page_offline(form, loads))
        return 1;
    const bool no_list = std::getenv("ORVIK_BENCH_NO_LIST") != nullptr;
    if (no_list && form.list_visible())
        form.action("ShowListAction")->trigger();
    std::vector<platform::tree_node*> feeds;
    form.feed_tree().for_each([&](platform::tree_node& node) {
        if (!orvik::is_folder_node(node))
            feeds.push_back(&node);
    });
    auto& view = *form.main_view();
    auto& list = form.news_list();
    QElapsedTimer since_tick;
    double longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, since_tick.nsecsElapsed() / 1e6);
        since_tick.restart();
    });
    // The first pass makes the pages from the documents, as a refresh would have.
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < timed_count; ++n) {
            // Already shown at the start: then no load follows.
            form.feed_tree().select(feeds[0]);
            wait_for([] { return false; }, 500);
            platform::tree_node& node = *feeds[n + 1];
            const QString page =
                QString::fromStdString(page_file_name(*orvik::record_of(node)->xmlUrl));
            const int loads_before = loads;
            longest = 0;
            since_tick.start();
            ticker.start(1);
            const auto start = clock_type::now();
            const double start_epoch = epoch_ms();
            // A selection that holds the loop holds the ticker too: it counts.
            form.feed_tree().select(&node);
            double painted = -1, filled = -1, loaded = -1;
            bool asking = false;
            const bool done = wait_for(
                [&] {
                    if (filled < 0 && (no_list || list.size() == expected_rows[n]))
                        filled = ms_since(start);
                    if (loaded < 0 && loads > loads_before)
                        loaded = ms_since(start);
                    if (painted < 0 && !asking) {
                        asking = true;
                        view.page()->runJavaScript(
                            first_paint_script, QWebEngineScript::ApplicationWorld,
                            [&](const QVariant& answer) {
                                asking = false;
                                const QStringList parts = answer.toString().split(' ');
                                const double at = parts.value(1).toDouble();
                                if (painted < 0 && parts.value(0).endsWith(page) && at > 0)
                                    painted = at - start_epoch;
                            });
                    }
                    return painted >= 0 && filled >= 0 && loaded >= 0;
                },
                60000);
            // What follows the load (scripts, the list's last rows) may hold the loop too.
            wait_for([] { return false; }, 300);
            ticker.stop();
            if (!done) {
                std::fprintf(stderr,
                             "%s: painted %.0f, filled %.0f (%zu of %zu rows), loaded %.0f\n",
                             timed[n].name, painted, filled, list.size(), expected_rows[n], loaded);
                return 1;
            }
            if (pass == 1)
                std::printf("long_%s_first_paint %.1f ms\nlong_%s_list_filled %.1f ms (%zu rows)\n"
                            "long_%s_loaded %.1f ms\nlong_%s_longest_event_loop_hold %.1f ms\n",
                            timed[n].name, painted, timed[n].name, filled, expected_rows[n],
                            timed[n].name, loaded, timed[n].name, longest);
        }
    }
    return 0;
}

int memory_after_reading() {
    scratch_home home;
    const std::string server = "http://127.0.0.1:9";
    const int count = 18;
    write_list(home.path + "/feeds.opml", server, count);
    store_documents(home.path, server, count);
    // One long feed among them, as a reader's list has.
    write_file(home.path + "/rss/" + document_file_name(feed_address(server, count / 2)),
               bench_data::rss_document(5u << 20));
    std::vector<std::string> pages;
    long window_kb = -1;
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(home.path + "/feeds.opml")});
        int loads = 0;
        if (!show_first_page_offline(form, loads))
            return 1;
        std::vector<platform::tree_node*> feeds;
        form.feed_tree().for_each([&](platform::tree_node& node) {
            if (!orvik::is_folder_node(node))
                feeds.push_back(&node);
        });
        for (size_t i = 1; i <= feeds.size(); ++i) {
            // The first feed comes last: it is on display from the start.
            platform::tree_node& node = *feeds[i % feeds.size()];
            const int before = loads;
            form.feed_tree().select(&node);
            if (!wait_for([&] { return loads > before; }, 60000))
                return 1;
            pages.push_back(home.path + "/html/" + page_file_name(*orvik::record_of(node)->xmlUrl));
        }
        wait_for([] { return false; }, 500);
        window_kb = resident_kb();
        if (std::getenv("ORVIK_BENCH_TRIM")) {
            QElapsedTimer trim;
            trim.start();
            ::malloc_trim(0);
            std::printf("trimmed %ld KB in %lld ms\n", resident_kb(), trim.elapsed());
        }
    }
    QStringList arguments;
    for (const std::string& page : pages)
        arguments << QString::fromStdString(page);
    QProcess bare;
    bare.start(QCoreApplication::applicationDirPath() + "/bench_bare_view", arguments);
    if (!bare.waitForFinished(120000))
        return 1;
    const QString answer = QString::fromLocal8Bit(bare.readAllStandardOutput());
    const long bare_kb = answer.section(' ', 1, 1).toLong();
    if (bare_kb <= 0)
        return 1;
    std::printf("memory_window_resident %ld KB\nmemory_bare_view_resident %ld KB\n"
                "memory_window_over_bare %.2f\n",
                window_kb, bare_kb, static_cast<double>(window_kb) / bare_kb);
    return 0;
}

int close_while_downloading() {
    scratch_home home;
    httplib::Server slow;
    slow.set_tcp_nodelay(true);
    slow.Get(R"(/feed\d+\.xml)", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "application/rss+xml", [](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.write("<!-- slow -->\n", 14);
            });
    });
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { slow.listen_after_bind(); });
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    write_list(home.path + "/feeds.opml", server, 10);
    double closing = -1;
    {
        auto program = std::make_unique<orvik::session>(orvik::find_program_dir());
        auto form = std::make_unique<TMainForm>(
            *program, QStringList{QString::fromStdString(home.path + "/feeds.opml")});
        form->show();
        form->action("MTRefreshAllFeedsAction")->trigger();
        int downloading = 0;
        wait_for([&] {
            downloading = 0;
            form->feed_tree().for_each([&](platform::tree_node& node) {
                downloading += node.image() == orvik::tree_image::downloading;
            });
            return downloading == 3;
        });
        wait_for([] { return false; }, 500);
        const auto start = clock_type::now();
        form->close_with_alt_held();
        form.reset();
        program.reset();
        closing = ms_since(start);
        std::printf("close_with_%d_downloading %.1f ms\n", downloading, closing);
    }
    slow.stop();
    serving.join();
    return closing >= 0 ? 0 : 1;
}

// Plain curl fetching every feed from `server`, 3 transfers at a time as the window's 3
// workers do: what any client can reach against that server. Milliseconds, -1 without curl.
double curl_fetch_all(const std::string& server, int count, const std::string& dir) {
    const std::string config = dir + "/curl.config";
    std::string lines;
    for (int n = 0; n < count; ++n)
        lines += "url = \"" + feed_address(server, n) + "\"\noutput = \"/dev/null\"\n";
    write_file(config, lines);
    QProcess curl;
    const auto start = clock_type::now();
    curl.start("curl", {"-s", "--compressed", "--parallel", "--parallel-max", "3", "-K",
                        QString::fromStdString(config)});
    if (!curl.waitForFinished(600'000) || curl.exitCode() != 0)
        return -1;
    return ms_since(start);
}

int refresh_with_log(int count) {
    scratch_home home;
    const std::string document = bench_data::rss_document(20 * 1024);
    httplib::Server server;
    // Without it every answer waits for the client's delayed acknowledgement (Nagle's rule):
    // tens of milliseconds that would be the server's, not the window's.
    server.set_tcp_nodelay(true);
    server.Get(R"(/feed\d+\.xml)", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(document, "application/rss+xml");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    // ORVIK_BENCH_SERVER names another server of the same feeds (nginx, say).
    const char* other = std::getenv("ORVIK_BENCH_SERVER");
    const std::string address = other ? other : "http://127.0.0.1:" + std::to_string(port);
    write_list(home.path + "/feeds.opml", address, count);
    const double curl_ms = curl_fetch_all(address, count, home.path);
    int status = 1;
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(home.path + "/feeds.opml")});
        form.show();
        wait_for([] { return false; }, 1000);
        // ORVIK_BENCH_NO_LOG: the same refresh with the log off.
        if (!std::getenv("ORVIK_BENCH_NO_LOG"))
            form.action("ShowDebugAction")->trigger(); // opening the log turns logging on
        // A timer due every millisecond: the gaps between its ticks are the times the
        // event loop was held.
        QElapsedTimer since_tick, since_progress;
        double longest = 0, longest_still = 0;
        std::string progress;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, since_tick.nsecsElapsed() / 1e6);
            since_tick.restart();
            if (form.status_panel(1) != progress) {
                progress = form.status_panel(1);
                longest_still = std::max(longest_still, since_progress.nsecsElapsed() / 1e6);
                since_progress.restart();
            }
        });
        const auto start = clock_type::now();
        form.action("MTRefreshAllFeedsAction")->trigger();
        since_tick.start();
        since_progress.start();
        ticker.start(1);
        const std::string done = orvik::ansi("Готово.");
        const bool finished = wait_for([&] { return form.status_panel(1) == done; }, 600'000);
        const double run = ms_since(start);
        ticker.stop();
        if (finished) {
            const auto waits = program.downloads->dispatcher->blocking_calls();
            std::printf("log_refresh_%d_feeds %.0f ms\nlog_longest_event_loop_hold %.1f ms\n"
                        "log_longest_progress_still %.1f ms\nlog_lines %zu\nlog_bytes %zu\n"
                        "log_waits_for_main_thread %llu (%.2f a feed)\n"
                        "log_curl_same_feeds %.0f ms\n",
                        count, run, longest, longest_still, program.log.line_count(),
                        program.log.text().size(), static_cast<unsigned long long>(waits),
                        static_cast<double>(waits) / count, curl_ms);
            status = 0;
        }
    }
    server.stop();
    serving.join();
    return status;
}

// Processor time of this process and every process below it (the web engine's), in ms.
double cpu_ms_of_process_tree() {
    std::map<long, long> parent_of;
    std::map<long, double> ticks_of;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // After the command's closing parenthesis: state, ppid, ... utime (14th), stime.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::vector<std::string> values;
        for (std::string value; fields >> value && values.size() < 13;)
            values.push_back(value);
        if (values.size() < 13)
            continue;
        const long pid = std::stol(name);
        parent_of[pid] = std::stol(values[1]);
        ticks_of[pid] = std::stod(values[11]) + std::stod(values[12]);
    }
    const long self = ::getpid();
    double ticks = 0;
    for (const auto& [pid, process_ticks] : ticks_of)
        for (long at = pid; at > 1; at = parent_of.count(at) ? parent_of[at] : 0)
            if (at == self) {
                ticks += process_ticks;
                break;
            }
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A refresh with nothing changed: every feed answers 304 to the validators of the refresh
// before. From the command to "Готово.", the time and the processor time of all the
// program's processes.
int refresh_unchanged(int count) {
    scratch_home home;
    const std::string document = bench_data::rss_document(20 * 1024);
    httplib::Server server;
    server.set_tcp_nodelay(true);
    std::atomic<int> unchanged{0};
    server.Get(R"(/feed\d+\.xml)",
               [&](const httplib::Request& request, httplib::Response& response) {
                   if (request.get_header_value("If-None-Match") == "\"v1\"") {
                       ++unchanged;
                       response.status = 304;
                       return;
                   }
                   response.set_header("ETag", "\"v1\"");
                   response.set_content(document, "application/rss+xml");
               });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    write_list(home.path + "/feeds.opml", "http://127.0.0.1:" + std::to_string(port), count);
    int status = 1;
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(home.path + "/feeds.opml")});
        form.show();
        const std::string done = orvik::ansi("Готово.");
        form.action("MTRefreshAllFeedsAction")->trigger();
        if (wait_for([&] { return form.status_panel(1) == done; }, 600'000)) {
            wait_for([] { return false; }, 1000);
            form.set_status_panel(1, "");
            const double cpu_before = cpu_ms_of_process_tree();
            const auto start = clock_type::now();
            form.action("MTRefreshAllFeedsAction")->trigger();
            const bool finished = wait_for([&] { return form.status_panel(1) == done; }, 600'000);
            const double run = ms_since(start);
            const double cpu = cpu_ms_of_process_tree() - cpu_before;
            if (finished && unchanged == count) {
                std::printf("unchanged_refresh_%d_feeds %.0f ms\nunchanged_cpu_all_processes "
                            "%.0f ms\n",
                            count, run, cpu);
                status = 0;
            }
        }
    }
    server.stop();
    serving.join();
    return status;
}

// The window's syncs with nothing changed, as a new user with a list of `count` feeds the
// server did not have sees them after a refresh.
int idle_syncs(int count) {
    const char* address = std::getenv("ORVIK_BENCH_TTRSS");
    const char* feeds_host = std::getenv("ORVIK_BENCH_FEEDS_HOST");
    const char* feeds_dir = std::getenv("ORVIK_BENCH_FEEDS_DIR");
    if (!address || !feeds_host || !feeds_dir) {
        std::fprintf(stderr, "bench_window sync: run by bench/sync_bench.sh\n");
        return 2;
    }
    const char* gone = std::getenv("ORVIK_BENCH_MISSING");
    const int missing = gone ? std::atoi(gone) : 3;
    scratch_home home;
    // Beside the feeds of the tool's syncs, which the server must not list again.
    const std::string server = std::string("http://") + feeds_host + "/window";
    std::filesystem::create_directories(std::string(feeds_dir) + "/window");
    const auto now = std::chrono::system_clock::now();
    for (int n = 0; n < count; ++n) {
        std::string rss = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\">"
                          "<channel><title>Window feed " +
                          std::to_string(n) + "</title><link>" + server + "/</link>";
        for (int i = 0; i < 20; ++i) {
            const std::time_t when =
                std::chrono::system_clock::to_time_t(now - std::chrono::hours(i + 1));
            char date[64];
            std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&when));
            rss += "<item><title>Item " + std::to_string(i) + " of " + std::to_string(n) +
                   "</title><link>" + server + "/w" + std::to_string(n) + "/" + std::to_string(i) +
                   "</link><guid>w" + std::to_string(n) + "-" + std::to_string(i) +
                   "</guid><pubDate>" + date + "</pubDate></item>";
        }
        // The last ones are gone from their host (404), as old feeds of a list are.
        if (n >= count - missing)
            continue;
        write_file(std::string(feeds_dir) + "/window/feed" + std::to_string(n) + ".xml",
                   rss + "</channel></rss>");
    }
    write_list(home.path + "/feeds.opml", server, count);
    orvik::session program(orvik::find_program_dir());
    {
        proxy_lock_ptr<settings> values(program.core.app_settings);
        values->sync_enabled = true;
        values->sync_server = address;
        values->sync_user = "admin";
        values->sync_password = "password";
    }
    TMainForm form(program, {QString::fromStdString(home.path + "/feeds.opml")});
    form.set_selection_delay(0);
    const std::string ended = orvik::ansi("Синхронизация: добавлено");
    const std::string failed = orvik::ansi("Синхронизация не удалась");
    auto outcome = [&] {
        for (int panel : {1, 2})
            if (form.status_panel(panel).starts_with(ended) ||
                form.status_panel(panel).starts_with(failed))
                return form.status_panel(panel);
        return std::string();
    };
    auto clear = [&] {
        form.set_status_panel(1, "");
        form.set_status_panel(2, "");
    };
    // The start's sync subscribes the feeds; the refresh's sync follows its end.
    clear();
    form.show();
    if (!wait_for([&] { return !outcome().empty(); }, 600'000) || outcome().starts_with(failed))
        return 1;
    // The server downloads them, as its own updater would.
    {
        sync::ttrss_client client(address);
        client.login("admin", "password");
        for (const sync::server_feed& feed : client.feeds())
            client.update_feed(feed.id);
    }
    clear();
    form.action("MTRefreshAllFeedsAction")->trigger();
    if (!wait_for([&] { return !outcome().empty(); }, 600'000) || outcome().starts_with(failed))
        return 1;
    std::vector<double> times;
    for (int round = 0; round < 7; ++round) {
        wait_for([] { return false; }, 200);
        clear();
        const auto start = clock_type::now();
        form.action("SyncAction")->trigger();
        if (!wait_for([&] { return !outcome().empty(); }, 600'000) ||
            outcome().starts_with(failed)) {
            std::fprintf(stderr, "%s\n", outcome().c_str());
            return 1;
        }
        times.push_back(ms_since(start));
        std::printf("idle_sync_%d_feeds_round_%d %.0f ms\n", count, round + 1, times.back());
    }
    std::sort(times.begin(), times.end());
    std::printf("idle_sync_%d_feeds_median %.0f ms\n", count, times[times.size() / 2]);
    // The sync a refresh runs at its end, from its start to its outcome.
    const std::string started = orvik::ansi("Синхронизация...");
    std::vector<double> after_refresh;
    for (int round = 0; round < 5; ++round) {
        wait_for([] { return false; }, 200);
        clear();
        form.action("MTRefreshAllFeedsAction")->trigger();
        if (!wait_for([&] { return form.status_panel(1) == started; }, 600'000))
            return 1;
        const auto start = clock_type::now();
        if (!wait_for([&] { return !outcome().empty(); }, 600'000) || outcome().starts_with(failed))
            return 1;
        after_refresh.push_back(ms_since(start));
        std::printf("sync_after_refresh_%d_feeds_round_%d %.0f ms\n", count, round + 1,
                    after_refresh.back());
    }
    std::sort(after_refresh.begin(), after_refresh.end());
    std::printf("sync_after_refresh_%d_feeds_median %.0f ms\n", count,
                after_refresh[after_refresh.size() / 2]);
    return 0;
}

// Times each event the main thread handles, outermost only, to name what holds the loop.
class timed_application : public QApplication {
public:
    timed_application(int& argc, char** argv, double limit_ms)
        : QApplication(argc, argv), limit_ms_(limit_ms) {}
    bool notify(QObject* receiver, QEvent* event) override {
        if (limit_ms_ <= 0 || depth_ > 0)
            return QApplication::notify(receiver, event);
        ++depth_;
        const auto start = clock_type::now();
        const int type = event->type();
        QString what = receiver->metaObject()->className();
        if (auto* timer = qobject_cast<QTimer*>(receiver))
            what += QString(" every %1 ms").arg(timer->interval());
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        if (const double took = ms_since(start); took > limit_ms_)
            std::fprintf(stderr, "slice %.1f ms at %.0f ms: %s, event %d\n", took,
                         ms_since(process_start), qPrintable(what), type);
        return result;
    }

private:
    double limit_ms_;
    int depth_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    // No display here: the offscreen platform unless another was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::qt::prepare_headless_web_engine();
    const char* slices = std::getenv("ORVIK_BENCH_SLICES");
    timed_application application(argc, argv, slices ? std::atof(slices) : 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "startup")
        return startup(argc > 2 ? std::atoi(argv[2]) : 1000);
    if (mode == "startup_kept")
        return startup(argc > 2 ? std::atoi(argv[2]) : 10000, argc > 3 ? std::atoi(argv[3]) : 100);
    if (mode == "select")
        return select_feeds();
    if (mode == "close")
        return close_while_downloading();
    if (mode == "log")
        return refresh_with_log(argc > 2 ? std::atoi(argv[2]) : 1000);
    if (mode == "long")
        return long_feeds();
    if (mode == "unchanged")
        return refresh_unchanged(argc > 2 ? std::atoi(argv[2]) : 300);
    if (mode == "memory")
        return memory_after_reading();
    if (mode == "sync")
        return idle_syncs(argc > 2 ? std::atoi(argv[2]) : 23);
    std::fprintf(stderr, "usage: bench_window startup|startup_kept|select|close|log|long|memory|"
                         "unchanged|sync\n");
    return 2;
}
