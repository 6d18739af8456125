#pragma once
// The download worker: takes feed tree nodes from the pool's queue until it is empty; for
// each feed it may ask the server whether the feed changed (HEAD with ETag/Last-Modified,
// then the channel's own date in the first bytes), downloads it and stores the document
// and its page. The outcome is a value (download_result) that goes with the pool's batch of
// stored files (store_batch) and is applied on the main thread once its files are in place.
// What the worker shows (log lines, status texts, captions, outcomes) is posted. It waits for
// the main thread only for this: whether the log is kept (once, as its run begins), each
// feed's beginning (asked while the feed before downloads, so the answer is mostly there),
// and at the end of its run, until the window has shown everything it was told. The
// dispatcher counts those waits (blocking_calls).

#include "core/clock.h"
#include "core/files.h"
#include "feeds/feed.h"
#include "feeds/feed_paths.h"
#include "feeds/opml2tree.h"
#include "items/item_store.h"
#include "net/download_events.h"
#include "net/download_result.h"
#include "net/store_batch.h"
#include "net/thread.h"
#include "net/thread_pool.h"
#include "platform/dispatcher.h"
#include "platform/main_thread_queue.h"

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
struct download_pipeline;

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

    void prepare();
    // A feed taken from the queue and begun on the main thread (its record copied, its node
    // shown downloading); the answer is there once `asked` has run.
    struct began_answer {
        std::optional<download_request> request; // none: nothing to download
        std::string caption;
        // The record as it was, for give_back.
        std::string status, failed_data;
        bool force = false;
        feed_state state = feed_state::idle;
    };
    struct began_feed {
        platform::tree_node* node = nullptr;
        std::shared_ptr<began_answer> answer;
        std::shared_ptr<platform::main_thread_queue::question> asked;
    };
    // Takes the next feed of the queue and has the main thread begin it; nothing when the
    // queue is empty or the pool exits, or, `ahead` of the feed under way, when the queue
    // holds no more feeds than there are workers.
    std::optional<began_feed> begin_next(bool ahead);
    // A feed begun but not downloaded goes back to its state before.
    void give_back(const began_feed& feed);
    // Hands the finished download, if any, to the pool's batch.
    void hand_over();
    std::string now_text() const;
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
    // Where permanent redirects of the last request moved the feed, into the result.
    void note_redirects(const download_request& request, fetch_result& result);
    // A HEAD request can stop the download only when there is a stored ETag or date to
    // compare, or when a proxy may answer it.
    bool header_test_can_stop(const download_request& request) const;
    // The conditional headers of the feed's GET: none for a forced download or one whose
    // document is not stored.
    std::vector<std::string> validators(const download_request& request) const;
    // The ETag of the last answer as the list stores it: nothing when it equals `stored`,
    // "" when the answer has none or an empty one.
    std::optional<std::string> etag_of_answer(const std::string& stored) const;
    clock::time_point now() const;
    // The feed's own rule for its kept items, else the settings'.
    items::retention retention_of(const download_request& request) const;
    std::string report() const;

    static int progress(void* context, curl_off_t expected, curl_off_t received, curl_off_t,
                        curl_off_t);
    int on_progress(curl_off_t expected, curl_off_t received);
    bool content_says_unchanged();

    // Runs `work` on the main thread and waits; skipped while the pool is exiting.
    void ask_main_thread(std::function<void()> work);
    // Has the main thread run `work` after what was shown before, without waiting; skipped
    // while the pool is exiting.
    void show(std::function<void()> work);
    void notify_caption(const std::string& text);
    void notify_status(const std::string& text);
    void notify_failed();
    void notify_log(const std::string& text);
    void log_report();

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
    std::optional<download_result> finished_; // not yet handed to the batch
    files_aside aside_;                       // finished_'s files, not yet in place
    std::shared_ptr<download_pipeline> pipeline_;
};

} // namespace orvik
