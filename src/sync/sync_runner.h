#pragma once
// A sync in the background for the window. start() runs on the main thread: it takes the
// list's feeds and a copy of the read marks there, then a worker thread does the network part
// on the copy. Progress and the end come back through the main-thread dispatcher, where the
// result is applied: the feeds the server adds join the tree, and the marks taken from the
// server go into the store unless the user changed the item's mark while the sync ran (that
// newer mark goes to the server at the next sync). One sync at a time.

#include "feeds/feed_paths.h"
#include "items/item_store.h"
#include "platform/dispatcher.h"
#include "platform/tree_view.h"
#include "reading/read_state.h"
#include "sync/sync.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvik::sync {

class sync_runner {
public:
    struct events {
        // What the sync is doing, for the status bar. Main thread.
        std::function<void(const std::string&)> progress;
        // The sync ended, its result applied; `added` are the tree's new feed nodes (the
        // caller saves the list and may download them). Main thread.
        std::function<void(const sync_result&, const std::vector<platform::tree_node*>& added)>
            finished;
    };

    // `program_dir` ends in "/". The dispatcher, tree and stores outlive the runner; the item
    // store (optional) takes the stars from the worker, as it is safe on any thread.
    sync_runner(platform::main_thread_dispatcher& dispatcher, std::string program_dir,
                platform::tree_view& tree, read_state& store, feed_paths paths,
                items::item_store* items = nullptr);
    // Stops a running sync without waiting for it: call shut_down() first.
    ~sync_runner();
    sync_runner(const sync_runner&) = delete;
    sync_runner& operator=(const sync_runner&) = delete;

    // Main thread. False, and nothing started, while a sync runs (also from its `finished`).
    bool start(const account& user, events on);
    bool running() const;

    // Main thread, when the program closes: the sync stops at its next request and reports
    // nothing more. `serve` runs the dispatcher's waiting calls (a worker may be waiting in
    // one); the worker is joined within `limit`, else left to end alone, touching nothing of
    // the window's.
    void shut_down(std::chrono::milliseconds limit, const std::function<void()>& serve);

    long timeout_ms = 30000;
    // The longest the main thread is held by one slice of new feeds or of marks taken.
    static constexpr std::chrono::milliseconds slice{40};

private:
    struct shared;

    platform::main_thread_dispatcher& dispatcher_;
    std::string dir_;
    platform::tree_view& tree_;
    read_state& store_;
    feed_paths paths_;
    items::item_store* items_;
    std::shared_ptr<shared> shared_;
    std::thread worker_;
};

} // namespace orvik::sync
