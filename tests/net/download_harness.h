#pragma once
// A feed tree, the real pool with real download workers and a manual dispatcher pumped by
// the test thread, and a record of everything the workers showed.

#include "content/ansi.h"
#include "content/file_names.h"
#include "feeds/feed.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "feeds/opml2tree.h"
#include "net/download_events.h"
#include "net/download_worker.h"
#include "net/refresh_control.h"
#include "net/thread_pool.h"
#include "platform/manual_dispatcher.h"
#include "platform/tree_view.h"
#include "session/session.h"
#include "test_support.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace orvik;

namespace net_test {

struct recorded_events : orvik::download_events {
    std::vector<std::string> panel1, panel2, log;
    std::vector<orvik::tray_state> tray;
    std::vector<std::string> shown_pages;
    // The answer of log_enabled and nothing more: log_line keeps what it is given whatever this
    // says.
    bool log_on = true;

    void status_panel(int panel, const std::string& text) override {
        (panel == 1 ? panel1 : panel2).push_back(text);
    }
    bool log_enabled() const override { return log_on; }
    void log_line(int, const std::string&, const std::string& text) override {
        log.push_back(text);
    }
    void tray_icon(orvik::tray_state state) override { tray.push_back(state); }
    // Keeps the item count and not the channel pointer, so nothing here depends on how long the
    // channel lives. Entry i of shown_channels belongs to entry i of shown_pages.
    void show_page(platform::tree_node&, const std::string& page_path,
                   const channel_t* channel) override {
        shown_pages.push_back(page_path);
        shown_channels.push_back(channel ? channel->size() : -1);
    }
    // The item count of the channel handed over with each page; -1 for none.
    std::vector<long> shown_channels;
    // Feeds on display that ended without a new page.
    std::vector<platform::tree_node*> stored_pages_shown;
    void show_stored_page(platform::tree_node& node) override {
        stored_pages_shown.push_back(&node);
    }
    // Finds the text inside any line since the log was last cleared. A test with several runs has
    // to clear `log` between them, or a line of an earlier run satisfies the check.
    bool logged(const std::string& utf8_text) const {
        const std::string text = ansi(utf8_text);
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }
};

class download_harness {
public:
    // A program directory of its own with default settings; `workers` download, reading
    // the time from `time`.
    explicit download_harness(int workers = 1, const orvik::clock& time = orvik::system_time())
        : program(dir.path().string(), time), program_dir(program.core.program_dir),
          feeds_dir(program.paths().feeds_dir()), pages_dir(program.paths().pages_dir()),
          list(program.feed_list), pool(&program.pool) {
        list.attach(&tree);
        program.connect_downloads(dispatcher, &events);
        orvik::proxy_lock_ptr<orvik::thread_pool> locked(pool->pool_ref());
        locked->set_worker_count(workers);
    }
    ~download_harness() {
        // The workers may wait for this thread: serve them while the pool shuts down.
        pool->shut_down(std::chrono::seconds(10), [this] { dispatcher.pump(); });
        list.attach(nullptr);
    }

    orvik::settings& values() { return program.values(); }
    orvik::sh_lock_ptr<orvik::settings> settings_handle() const {
        return program.core.app_settings;
    }

    // The record moves into the node and the tree keeps the node; the caller gets a plain pointer.
    // Feeds with the same url share one document and one page, as both paths depend on the url
    // alone.
    platform::tree_node* add_feed(const std::string& title, const std::string& url,
                                  platform::tree_node* parent = nullptr) {
        auto record = std::make_unique<orvik::feed_t>();
        record->title = title;
        record->xmlUrl = url;
        auto& node = tree.add(parent, title, std::move(record));
        orvik::apply_image(node);
        return &node;
    }
    platform::tree_node* add_folder(const std::string& title,
                                    platform::tree_node* parent = nullptr) {
        auto record = std::make_unique<orvik::feed_t>();
        record->title = title;
        record->expanded = "true";
        auto& node = tree.add(parent, title, std::move(record));
        orvik::apply_image(node);
        return &node;
    }
    static orvik::feed_t& record(platform::tree_node* node) { return *orvik::record_of(*node); }

    std::string document_path(const std::string& url) const {
        return program.paths().document_path(url);
    }
    std::string page_path(const std::string& url) const { return program.paths().page_path(url); }

    // Queues the nodes, starts the pool and serves the workers until all have ended.
    bool download(const std::vector<platform::tree_node*>& nodes,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        {
            // The inner block gives the lock back before the wait, so this thread does not keep
            // the pool locked while the workers run.
            orvik::proxy_lock_ptr<orvik::thread_pool> locked(pool->pool_ref());
            for (auto* node : nodes)
                locked->enqueue(node);
            locked->start();
        }
        return wait_for_workers(limit);
    }
    // An empty slot and a worker that was never started count as ended, so this is also true
    // before the first start.
    bool workers_ended() {
        orvik::proxy_lock_ptr<orvik::thread_pool> locked(pool->pool_ref());
        const auto& workers = locked->workers();
        return std::all_of(workers.begin(), workers.end(), [](const auto& worker) {
            return !worker || !worker->started() || worker->ended();
        });
    }
    bool wait_for_workers(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return dispatcher.run_until([this] { return workers_ended(); }, limit);
    }

    orvik::refresh_parts parts() { return program.refresh_context(tree, &events); }

    // The order matters. The constructor reads `dir` and then `program` to fill the members after
    // them. Destruction runs backwards: events, dispatcher and tree are gone before the pool
    // inside `program`, which is why the destructor's body ends the workers first.
    test_support::temp_dir dir;
    orvik::session program;
    std::string program_dir, feeds_dir, pages_dir;
    platform::tree_view tree;
    orvik::opml2tree& list;
    platform::manual_dispatcher dispatcher;
    recorded_events events;
    orvik::thread_pool* pool;
};

} // namespace net_test
