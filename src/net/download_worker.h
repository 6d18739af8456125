#pragma once
// The download worker: takes feed tree nodes from the pool's queue until it is empty; for
// each feed it may ask the server whether the feed changed (HEAD with ETag/Last-Modified,
// then the channel's own date in the first bytes), downloads it and stores the document
// and its page. The outcome is a value (download_result) that one synchronous call applies
// on the main thread.

#include "core/clock.h"
#include "core/files.h"
#include "feeds/feed.h"
#include "feeds/feed_paths.h"
#include "feeds/opml2tree.h"
#include "items/item_store.h"
#include "net/download_events.h"
#include "net/download_result.h"
#include "net/thread.h"
#include "net/thread_pool.h"
#include "platform/dispatcher.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

class read_state;
class rss2html;

// What every worker of a pool shares with the main window. Outlives the pool.
struct download_context {
    platform::main_thread_dispatcher* dispatcher = nullptr; // required
    download_events* events = nullptr;                      // may be null
    opml2tree* feed_list = nullptr;                         // its modified flag is set
    std::string program_dir;                                // ends in "/"
    feed_paths paths;
    const clock* time = nullptr; // null: the system clock
    // Which items each feed's last document held, to tell the new ones; may be null.
    read_state* reading = nullptr;
    // Where each stored document's items are kept, in the batch that stores it; may be null.
    items::item_store* items = nullptr;
};

class download_worker final : public thread {
public:
    download_worker(int index, lock_ref<thread_pool> pool,
                    std::shared_ptr<const download_context> context);
    ~download_worker() override;

    // A pool's factory making download workers over one context.
    static thread_pool::worker_factory factory(std::shared_ptr<const download_context> context);

    // What the last notification carried; read on the main thread.
    const std::string& message() const { return message_; }

protected:
    void run() override;
    // Says "Готово." and sets the tray icon to the end state when this was the last worker
    // of the run, else shows how far the run is.
    void run_ended() override;
    platform::main_thread_dispatcher* waiting_for_end() const override {
        return context_->dispatcher;
    }

private:
    // Feed states of the unchanged tests.
    enum check : std::uint8_t { not_checked = 0, checked = 1, unchanged = 2 };

    // A stored document and page written beside their files, and what the reading marks
    // learn once they are in place.
    struct files_aside {
        std::optional<written_aside> document;
        std::optional<written_aside> page;
        std::string feed_id;
        std::vector<std::uint64_t> item_keys;
        std::optional<items::feed_document> kept; // the items for the store
        std::optional<int> new_by_identity;       // what the store found new in them
        std::int32_t today = 0;
        bool note_items = false;
    };
    // A finished download waiting for its batch: the files of a batch are flushed at once,
    // then put in place, then the outcomes applied.
    struct held_download {
        platform::tree_node* node = nullptr;
        std::string caption;
        download_result result;
        files_aside files;
    };

    void prepare();
    // On the main thread: applies the finished download, if any, then begins `next` (when
    // not null); returns what the worker needs to download it.
    std::optional<download_request> finish_and_begin(platform::tree_node* next);
    // Fetches and stores; the result waits in finished_ for the next call.
    void download(const download_request& request);
    // The worker's half of a download: the transfer, then the files; neither touches the
    // record or the tree.
    fetch_result fetch(const download_request& request);
    // Parses and stores in the document's turn for `parse_bytes` of the pool's parse memory;
    // after a large document the memory it took is handed back.
    store_result store(const download_request& request, const std::string& body,
                       std::size_t parse_bytes);
    // Whether the document lost its end on the way: it ends before its root element does,
    // and the stored one is well-formed.
    bool cut_short(const download_request& request, const std::string& body);
    void make_generator();
    store_result store_document(const download_request& request, const std::string& body);
    // False when the server's answer to a HEAD request says the feed is unchanged (or it
    // comes from a UserGate proxy, which `result` then reports as a failure).
    bool header_test(const download_request& request, fetch_result& result);
    // A HEAD request can stop the download only when there is a stored ETag or date to
    // compare, or when a proxy may answer it.
    bool header_test_can_stop(const download_request& request) const;
    // The conditional headers of the feed's GET: none for a forced download or one whose
    // document is not stored.
    std::vector<std::string> validators(const download_request& request) const;
    // The ETag of the last answer as the list stores it: nothing when it equals `stored`,
    // "" when the answer has none or an empty one.
    std::optional<std::string> etag_of_answer(const std::string& stored) const;
    apply_context main_thread_context() const;
    clock::time_point now() const;
    // Puts the documents and pages this run stored on the disk, one flush for them all.
    void flush_stored_files();
    // Flushes the files of the held downloads with one flush and renames them into place;
    // a rename that fails makes the download's outcome a failed write.
    void put_held_in_place();
    // Writes the items of the held downloads' documents into the store, one transaction for
    // the batch; a batch that cannot be written stays queued in the store for the next.
    void store_held_items();
    // The feed's own rule for its kept items, else the settings'.
    items::retention retention_of(const download_request& request) const;
    // On the main thread: applies one held download's outcome.
    void apply_held(held_download& held);
    std::string report() const;

    static int progress(void* context, curl_off_t expected, curl_off_t received, curl_off_t,
                        curl_off_t);
    int on_progress(curl_off_t expected, curl_off_t received);
    bool content_says_unchanged();

    // Runs `work` on the main thread and waits; skipped while the pool is exiting.
    void on_main_thread(const std::function<void()>& work);
    void notify_caption(const std::string& text);
    void notify_progress(const std::string& text);
    void notify_status(const std::string& text);
    void notify_failed();
    void notify_log(const std::string& text);
    void log_report();
    void add_log_line();

    // A settings value read under the settings lock.
    template <class Read> auto setting(Read read) const {
        proxy_lock_ptr<settings> locked(settings_);
        return read(*locked);
    }

    std::shared_ptr<const download_context> context_;
    sh_lock_ptr<settings> settings_;
    std::unique_ptr<rss2html> generator_;
    bool log_enabled_ = false;
    bool proxy_set_ = false;
    std::string message_;
    std::string caption_;
    platform::tree_node* node_ = nullptr;
    std::string stored_date_;
    check check_state_ = not_checked;
    // The unchanged tests may run for the feed being downloaded.
    bool tests_allowed_ = false;
    int last_percent_ = -1;
    std::chrono::steady_clock::time_point get_started_;
    // The transfer budget's room for the body of the download under way.
    memory_budget::share body_room_;
    std::optional<download_result> finished_; // not yet applied on the main thread
    files_aside aside_;                       // finished_'s files, not yet in place
    std::vector<held_download> held_;         // finished, waiting for the batch's flush
    std::chrono::steady_clock::time_point held_since_;
    bool files_stored_ = false; // written without their own flush since the last one
};

} // namespace orvik
