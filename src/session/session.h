#pragma once
// Everything the program runs on, assembled in one place that the window, orvik-tool and the
// tests share: the working directories and the settings, the feed and link lists, the shared
// page generator, the news list filler and the worker pool, with the contexts that the
// workers, the refresh commands and the reading commands take. No Qt; main thread only.

#include "browse/browse_parts.h"
#include "core/clock.h"
#include "core/program.h"
#include "feeds/feed_paths.h"
#include "feeds/opml2tree.h"
#include "items/item_store.h"
#include "items/store_marks.h"
#include "log/download_log.h"
#include "manage/feed_list_commands.h"
#include "net/download_events.h"
#include "net/download_worker.h"
#include "net/refresh_control.h"
#include "net/thread_pool.h"
#include "platform/dispatcher.h"
#include "reading/read_state.h"
#include "view/rss2html.h"
#include "view/rss2list.h"

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

// What the window lends the reading commands.
struct window_parts {
    platform::tree_view* tree = nullptr;
    platform::list_view* list = nullptr;
    platform::web_view* main_view = nullptr;
    reading_window* window = nullptr;
    platform::desktop* desktop = nullptr;
    // Runs the tree's selection report later; null runs it at once.
    std::function<void(std::function<void()>)> defer;
    // For work handed to the main thread later; null: none is.
    platform::main_thread_dispatcher* dispatcher = nullptr;
};

class session {
public:
    // The start-up steps: the directories below `program_dir` (a feeds or pages directory
    // chosen in the settings replaces its own), the settings, the working directories
    // created, the directories tried for writing, the pool's worker count and time from the
    // settings, the user's page style, and the shared page generator with its template's
    // colours taken into the settings.
    explicit session(const std::string& program_dir, const clock& time = system_time());
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // Declared in the order they are made; destroyed in reverse, the pool first (its
    // destruction stops the workers still running).
    program_objects core;
    opml2tree feed_list;
    opml2tree link_list;
    rss2list news_list_filler;
    rss2html page_generator; // the shared one; the workers make their own
    // Every item the feeds brought (items.db in the program directory), opened at start; a
    // file that could not be used is told once (kept_items->opening()). Every read mark is
    // stored in it as it is made.
    std::unique_ptr<items::item_store> kept_items;
    std::unique_ptr<items::store_marks> kept_marks;
    // The read marks (read.dat in the program directory), loaded at start; written a few
    // seconds after a change (save_if_due), with the lists, and once more after the pool's
    // last worker has ended.
    struct lasting_read_state : read_state {
        using read_state::read_state;
        ~lasting_read_state() { save(); }
    };
    lasting_read_state reading;
    // What the workers reach of the main thread; filled by connect_downloads.
    std::shared_ptr<download_context> downloads = std::make_shared<download_context>();
    thread_pool pool;
    // The download log, reading the pool's byte total and the known secrets.
    download_log log;

    // A directory the program writes to that could not be written at start, and the errno
    // that stopped it.
    struct unwritable_dir {
        std::string role; // "program", "feeds" or "pages"
        std::string path;
        int error = 0;
    };
    // The program, feeds and pages directories as tried at start (each once).
    const std::vector<unwritable_dir>& unwritable_dirs() const { return unwritable_dirs_; }

    const clock& time() const { return time_; }
    // The feeds and pages directories, the program's only record of them: every copy
    // follows change_directories.
    feed_paths paths() const { return paths_; }
    // The feeds and pages directories (each ending in "/") for the whole program at once.
    void change_directories(const std::string& feeds_dir, const std::string& pages_dir);
    settings& values() { return *core.app_settings.get(); }

    // Removes from the feeds and pages directories the temporaries a killed run left there
    // (an hour old or older). A scan of every file: the window runs it once it is shown.
    void remove_stale_temporaries();

    // From now on workers call the main thread through `dispatcher` and show what they do
    // through `events` (null: nothing to show). Call before the first download.
    void connect_downloads(platform::main_thread_dispatcher& dispatcher, download_events* events);

    // The program's start of the lists: the sample list adopted on a first start, the feed
    // list named by the command line or the settings shown in `tree`, the saved links
    // loaded, the stored documents of feeds the item store does not know taken in (with
    // `progress`, see take_in_stored_documents). False when the feed list could not be read
    // cleanly.
    bool open_lists(platform::tree_view& tree, const std::vector<std::string>& arguments,
                    const std::function<void(int done, int total)>& progress = {});

    // Takes into the item store the stored document of every feed of `tree` it does not know
    // yet, with its read marks (a first start, or a store made anew); `progress(done, total)`
    // after each such feed. Part of open_lists; a caller that opens a list otherwise calls it.
    void take_in_stored_documents(const platform::tree_view& tree,
                                  const std::function<void(int done, int total)>& progress = {});
    // Drops on a thread of its own the kept items of every feed of `tree` that their rules
    // (the feed's, else the settings') no longer keep; part of open_lists. The last such
    // pass is waited for by the next and at the end.
    void drop_old_items(const platform::tree_view& tree);

    // The refresh commands' context over `tree`; the caller adds what only a window has
    // (the desktop, the scheduler's timer, the options dialog).
    refresh_parts refresh_context(platform::tree_view& tree, download_events* events);
    // The reading commands' context over the window's parts.
    browse_parts browse_context(const window_parts& window);
    // The feed list commands' context over `tree`, asking through `desktop` and `dialog`.
    feed_list_parts feed_list_context(platform::tree_view& tree, platform::desktop& desktop,
                                      feed_dialog& dialog);

private:
    void find_unwritable_dirs();

    const clock& time_;
    feed_paths paths_;
    std::vector<unwritable_dir> unwritable_dirs_;
    // Destroyed first: the pass still uses the store.
    std::future<void> dropping_;
};

// Every password the workers may use: the server's and the proxy's from the settings and
// each record's of the feed list and the saved links. The download log masks them.
std::vector<std::string> known_secrets(session& program);

// Saves the feed list, the saved links and the read marks when they changed; false when a
// save failed.
bool save_lists(session& program);

} // namespace orvik
