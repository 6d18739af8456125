#pragma once
// The main window's side of downloading, without the window: the refresh commands that
// queue feeds and start, pause or stop the pool, the scheduler's tick, the proxy switch,
// the automatic update modes and the regeneration of pages from stored documents. Main
// thread only; the pool is reached under its lock, one operation at a time (the scheduler
// holds it for its whole tick).

#include "content/date_time.h"
#include "core/clock.h"
#include "core/locking.h"
#include "core/settings.h"
#include "feeds/feed_paths.h"
#include "feeds/opml2tree.h"
#include "net/download_events.h"
#include "net/thread_pool.h"
#include "platform/connection_check.h"
#include "platform/desktop.h"
#include "platform/timer.h"
#include "platform/tree_view.h"

#include <functional>
#include <string>

namespace orvik {

class rss2html;

struct refresh_parts {
    platform::tree_view* tree = nullptr;          // the feed tree; required
    platform::tree_view* links_tree = nullptr;    // the saved links, when their window exists
    lock_ref<thread_pool> pool{nullptr, nullptr}; // required
    opml2tree* feed_list = nullptr;               // its head date is set by a refresh
    sh_lock_ptr<settings> app_settings;           // required
    download_events* events = nullptr;
    const platform::connection_check* connection = nullptr; // null: always connected
    platform::desktop* desktop = nullptr;                   // for the proxy switch's message
    std::function<void()> show_options;                     // opens the options dialog
    platform::timer* scheduler_timer = nullptr;             // ticks scheduler_tick()
    const clock* time = nullptr;                            // null: the system clock
    std::string program_dir;                                // ends in "/"
    feed_paths paths;
};

// Makes the page of every feed of the tree that is not being downloaded and has a stored
// document again with `shared`; with `outdated_only`, only pages older than their documents
// (or missing). `each` (may be empty) gets the feed's title after its page was made, and is
// where the window lets its messages through.
void regenerate_feed_pages(const platform::tree_view& tree, const feed_paths& paths,
                           rss2html& shared, bool outdated_only,
                           const std::function<void(const std::string& title)>& each = {});

// How feeds are updated without a command: the three radio items of the menu.
enum class update_mode { scheduled, never, at_start };

class refresh_control {
public:
    explicit refresh_control(refresh_parts parts);

    // Queues the selected nodes (a folder with its subtree, a paused feed by itself), sets
    // the list's head date and starts the pool.
    void refresh_selected();
    // Queues every feed that is not paused, queued or downloading and starts the pool.
    void refresh_all();
    // Queues the feeds not yet updated in this run or failed.
    void refresh_rest();
    // Queues the failed feeds.
    void refresh_failed();
    // Asks the feeds once more, a gone one included (its mark stays if it is still gone),
    // and starts the pool.
    void ask_again(const std::vector<platform::tree_node*>& nodes);
    // The selected feeds are downloaded without the unchanged tests.
    void refresh_forced();
    // Empties the queue, stops the workers (reporting the end to the tray) and shows the
    // queued nodes as not updated again.
    void stop_all();
    // Takes the selected nodes out of the queue; a download in progress goes on.
    void stop_selected();
    void pause();
    // Starts the pool: paused workers go on, finished ones are replaced.
    void resume();

    // One tick of the scheduler: when connected and no worker is busy, queues every
    // downloadable feed whose interval has run out since its last update, and every failed
    // feed with an interval once its backoff is over (never a gone feed), then starts the
    // pool. A feed whose interval or date text
    // cannot be read is left alone. Returns how many nodes were queued.
    size_t scheduler_tick();
    // The menu's radio items; the scheduled mode also runs one tick.
    void choose_update_mode(update_mode mode);
    // Sets proxy.enabled; when the proxy's address or port is missing, says so and opens
    // the options dialog. Workers started afterwards use the new setting.
    void set_proxy_enabled(bool enabled);

    // Regenerates the page of every downloadable feed that has a stored document with the
    // shared generator; with `outdated_only`, only pages older than their documents (or
    // missing).
    void regenerate_pages(rss2html& shared, bool outdated_only);
    // Regenerates the selected feed's page with a fresh generator made from the settings
    // (copying the shared generator's template colours into the settings when asked to) and
    // sets its caption. False when nothing was generated.
    bool reread_selected(const rss2html& shared);

private:
    void queue_where(const std::function<bool(const feed_t& record)>& wanted);
    void start_pool();
    void reset_queued_states(platform::tree_view* tree);
    void status(int panel, const std::string& text);
    date_time now() const;
    bool is_due(const feed_t& record, date_time moment) const;

    refresh_parts parts_;
};

} // namespace orvik
