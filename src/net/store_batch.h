#pragma once
// Finished downloads of all the workers of a pool on their way to the disk and the window.
// Their documents and pages, written beside their files, are flushed together, put in place,
// and only then is their outcome handed on. A batch settles once its first download has
// waited `batch_time`, or once it holds `batch_count` downloads, or when a worker asks for
// it: a worker that waits for a silent server holds back nobody's outcome.

#include "core/files.h"
#include "feeds/feed_paths.h"
#include "items/item_store.h"
#include "net/download_result.h"
#include "platform/tree_node.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvik {

class read_state;

// A stored document and page written beside their files, and what the reading marks learn
// once they are in place.
struct files_aside {
    std::optional<written_aside> document;
    std::optional<written_aside> page;
    std::string feed_id; // the read marks' and the store's name for the feed
    std::vector<std::uint64_t> item_keys;
    std::optional<items::feed_document> kept;      // the items for the store
    std::optional<int> new_by_identity;            // what the store found new in them
    std::optional<items::item_counts> kept_counts; // the store's items no longer in them
    std::int32_t today = 0;
    bool note_items = false;

    // Removes the files that were written, for a download that will not be stored.
    void discard_files();
};

// A finished download: its outcome and the files it waits to put in place.
struct stored_download {
    platform::tree_node* node = nullptr;
    std::string caption;  // the feed's title, for the log
    int worker_index = 0; // the worker that downloaded it, for the log
    bool log_enabled = false;
    download_result result;
    files_aside files;
    bool items_not_stored = false; // its items wait in the store's queue for the next batch
};

// One flush's worth of downloads. Every durable write that belongs to a download is made in
// the batch that stores its document, between the flush of the bytes and the hand-over.
struct download_batch {
    std::vector<stored_download> downloads;
    bool any_files() const;
};

class store_batch {
public:
    static constexpr std::chrono::milliseconds batch_time{250};
    static constexpr std::size_t batch_count = 100;

    struct steps {
        feed_paths paths;
        read_state* reading = nullptr;      // may be null
        items::item_store* items = nullptr; // may be null
        // Seconds since 1970 by the program's clock, for when items were seen.
        std::function<std::int64_t()> seconds_now;
        // On the batch's thread, once the files of `batch` are in place.
        std::function<void(download_batch&& batch)> settled;
    };

    explicit store_batch(steps settle_steps);
    // Settles what is left and ends the batch's thread.
    ~store_batch();
    store_batch(const store_batch&) = delete;
    store_batch& operator=(const store_batch&) = delete;

    // From any thread. After shut_down the download is stored at once by the caller and its
    // outcome dropped.
    void add(stored_download download);
    // Returns once everything added before is settled and the renames are on the disk.
    void settle_now();
    // Settles what is there with outcomes dropped and ends the thread; later downloads are
    // stored by their workers. Idempotent.
    void shut_down();

    // The steps of a batch, in order: flush the bytes, write the documents' items into the
    // store (one transaction), put the files in place (a rename that fails makes the outcome
    // a failed write), note the new items.
    static void store(download_batch& batch, const steps& settle_steps);

private:
    void run();
    // Takes the pending downloads and settles them without the lock.
    void settle(std::unique_lock<std::mutex>& lock);
    void flush_renames();

    const steps steps_;
    std::mutex mutex_;
    std::condition_variable changed_;
    download_batch pending_;
    std::chrono::steady_clock::time_point pending_since_;
    std::uint64_t added_ = 0;   // downloads added so far
    std::uint64_t settled_ = 0; // downloads settled so far
    std::uint64_t flushed_ = 0; // downloads settled whose renames are on the disk
    std::uint64_t asked_ = 0;   // settle_now wants everything up to here settled and flushed
    bool stopping_ = false;
    bool stopped_ = false;
    bool dropping_ = false; // outcomes are no longer handed on
    std::thread thread_;
};

} // namespace orvik
