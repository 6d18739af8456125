#pragma once
// The download worker: takes feed tree nodes from the pool's queue until it is empty; for
// each feed it may ask the server whether the feed changed (HEAD with ETag/Last-Modified,
// then the channel's own date in the first bytes), downloads it, stores the document and
// its page, updates the record and tells the main thread through synchronous calls.

#include "feeds/feed.h"
#include "feeds/opml2tree.h"
#include "net/download_events.h"
#include "net/thread.h"
#include "net/thread_pool.h"
#include "platform/dispatcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvik {

class rss2html;

// What every worker of a pool shares with the main window. Outlives the pool.
struct download_context {
    platform::main_thread_dispatcher* dispatcher = nullptr; // required
    download_events* events = nullptr;                      // may be null
    opml2tree* feed_list = nullptr;                         // its modified flag is set
    std::string program_dir;                                // each ends in "/"
    std::string feeds_dir;
    std::string pages_dir;
};

class download_worker final : public thread {
public:
    download_worker(int index, lock_ref<thread_pool> pool,
                    std::shared_ptr<const download_context> context);
    ~download_worker() override;

    // A pool's factory making download workers over one context.
    static thread_pool::worker_factory factory(std::shared_ptr<const download_context> context);

    // What the last notifications carried; read on the main thread.
    const std::string& message() const { return message_; }
    int icon() const { return icon_; }

protected:
    void run() override;
    // Sets the tray icon to the end state when this was the last worker of the run.
    void run_ended() override;

private:
    // Feed states of the unchanged tests.
    enum check : std::uint8_t { not_checked = 0, checked = 1, unchanged = 2 };

    void prepare();
    void download_node();
    void download_feed(feed_t& record);
    void header_test(feed_t& record, const std::string& address);
    void store_feed(feed_t& record, const std::string& body);
    void fail_transfer(feed_t& record, const std::string& message);
    void end_unchanged(feed_t& record);
    void fail_other(feed_t& record);
    void end_without_data(feed_t& record, const std::string& status);
    void mark_list_modified();
    // Puts the documents and pages this run stored on the disk, one flush for them all.
    void flush_stored_files();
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
    void notify_icon(int image);
    void notify_tray(int image);
    void notify_show_page();
    void notify_log(const std::string& text);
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
    std::string message_;
    int icon_ = 0;
    std::string caption_;
    platform::tree_node* node_ = nullptr;
    std::string stored_date_;
    check check_state_ = not_checked;
    std::int64_t byte_count_ = 0;
    // The unchanged tests may run for the feed being downloaded.
    bool tests_allowed_ = false;
    int last_percent_ = -1;
    // A new ETag seen by the HEAD request, kept once the document is stored.
    std::optional<std::string> new_etag_;
    bool files_stored_ = false; // written without their own flush since the last one
};

} // namespace orvik
