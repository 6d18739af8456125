#pragma once
// Keeps the feed list, the read marks and (with the item store) the stars in step with a
// Tiny Tiny RSS account; see sync_stars.h and sync_server_items.h for the item store's part.
//
// Feeds: the server's feeds missing from the list are added, in a folder named after their
// category (only http, https and feed addresses of sane length, a bounded number per sync);
// the list's feeds missing on the server are subscribed there, unless both sides had them at
// the last sync: a feed the server refused is asked again only a day later; a feed the
// server dropped since is the user's to decide about
// (answer_dropped_feed). A feed deleted from the list is unsubscribed on the server only when
// the user said so (note_deleted_feed); nothing is deleted from the list. A step of one feed
// that the server refuses fails that feed only.
//
// Read marks: items are matched with the server's articles by link, else by title and date.
// The program directory keeps what the server last said of its articles and the state both
// sides last agreed on (sync.json), and the marks made in the program that the server has
// not yet taken, oldest first (sync-queue.txt); both are written atomically. A mark made in
// the program since the last agreement is queued and sent; a mark changed on the server is
// taken. An item known to only one side's marks until now ends read when either side has it
// read. The queue survives a server that cannot be reached and the program's restart.
//
// Marks changed on the server are found without reading every article: the articles read on
// the server in the last day (its "recently read" view) are taken, and then a feed whose
// unread count still differs from the articles kept has its unread articles read whole. A
// sync more than 20 hours after the last one reads the unread articles of every feed.
//
// Texts (reasons, titles, addresses) are UTF-8. No Qt; the tree functions run on the main
// thread, the rest on any one thread at a time.

#include "feeds/feed_paths.h"
#include "items/item_store.h"
#include "platform/tree_view.h"
#include "reading/read_state.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik::sync {

struct account {
    std::string address; // as the user typed it
    std::string user;
    std::string password;
};

// A feed of the list as the sync sees it.
struct local_feed {
    std::string address;     // UTF-8
    std::string folder;      // the title of its top folder; "" at the top level
    std::string reading_key; // its name in the read marks
    std::string document_path;
};

// A feed of the server the list lacks.
struct new_feed {
    std::string address;
    std::string title;
    std::string folder; // the server's category; "" for none
};

// A mark the sync took from the server, for the caller's store when the sync ran on a copy.
struct taken_mark {
    std::string feed; // reading key
    std::uint64_t key = 0;
    bool read = false;
};

struct sync_result {
    bool ok = false;
    std::string reason;  // why it failed
    std::string warning; // said even when it worked: the password travels unencrypted
    // What failed of single feeds while the sync went on ("канал ... не подписан: ...").
    std::vector<std::string> failures;
    // Said once each: damaged files kept aside, feeds left out, marks sent again.
    std::vector<std::string> notices;
    // Feeds of the list (addresses as in the list) both sides had at the last sync that the
    // server no longer has: neither subscribed again nor dropped here until answered.
    std::vector<std::string> dropped_on_server;
    int feeds_refused = 0;        // the server's feeds with addresses the program does not take
    int feeds_left_for_later = 0; // new feeds past the bound of one sync
    int api_level = 0;
    int server_feeds = 0;
    std::vector<new_feed> feeds_to_add;
    int feeds_subscribed = 0;
    int feeds_unsubscribed = 0;
    int marks_sent = 0;
    int marks_taken = 0;
    std::vector<taken_mark> taken;
    // Stars taken from the server, already in the item store (`read` there: starred).
    std::vector<taken_mark> stars_taken;
    int server_items = 0;  // articles only the server held, kept in the store now
    int marks_waiting = 0; // queued and not sent (the server could not be reached)
};

inline constexpr const char* state_file_name = "sync.json";
inline constexpr const char* queue_file_name = "sync-queue.txt";
inline constexpr const char* deleted_file_name = "sync-deleted.txt";
inline constexpr const char* dropped_file_name = "sync-dropped.txt";
// The list's feeds the server refused to subscribe, with when (seconds since 1970): asked
// again a day later, as the server downloads the feed at every asking.
inline constexpr const char* refused_file_name = "sync-refused.txt";

// What a running sync is doing, in a few words.
using progress_function = std::function<void(const std::string&)>;

// Connects, logs in and out: the API level and the number of feeds, or the reason.
sync_result check_account(const account& user, long timeout_ms = 15000);

// The user deleted the feed at `address` from the list, and the delete question said whether
// to unsubscribe it on the server too. Either way the sync no longer adds it back; with
// `unsubscribe` the next sync unsubscribes it. Any thread; false when the note could not be
// written.
bool note_deleted_feed(const std::string& program_dir, const std::string& address,
                       bool unsubscribe);

// What the user said of a feed the server dropped (sync_result::dropped_on_server).
enum class dropped_answer {
    delete_here,     // the caller deletes it from the list
    keep_here_only,  // never subscribed again by the sync
    subscribe_again, // subscribed at the next sync
};
// Notes the answer for the next sync. Any thread; false when it could not be written.
bool answer_dropped_feed(const std::string& program_dir, const std::string& address,
                         dropped_answer answer);

// The feed as the list may take it from a server: an http, https or feed address of at most
// longest_address bytes, its title and folder cleaned of control characters and cut to
// longest_name bytes; nothing for any other address.
inline constexpr std::size_t longest_address = 2048;
inline constexpr std::size_t longest_name = 1024;
std::optional<new_feed> acceptable_feed(const new_feed& feed);

class synchronizer {
public:
    // Files in `program_dir` (ending in "/"); the marks of `store`.
    synchronizer(std::string program_dir, read_state& store);

    // Queues the marks made in the program since the last agreement; needs no server.
    // Returns how many are waiting.
    int queue_local_marks(const account& user, const std::vector<local_feed>& feeds);
    // One whole sync. The marks taken go into the store (the caller saves it); the feeds to
    // add are the caller's to put into its list (add_feeds).
    sync_result run(const account& user, const std::vector<local_feed>& feeds,
                    const progress_function& progress = {});

    long timeout_ms = 30000;
    // Parallel requests when every feed's articles are fetched; a server on this machine
    // (loopback) gets more, as the time goes into its own work, not the network.
    int connections = 3;
    int loopback_connections = 6;
    // When it turns true, the sync stops at its next request and fails, its state kept.
    const std::atomic<bool>* cancel = nullptr;
    // A walk over a view's pages ends at this many articles, or when the walks of one sync
    // have taken this long, and that feed fails: a server may never end its pages.
    std::size_t max_articles_per_walk = 100000;
    std::chrono::steady_clock::duration walk_time_limit = std::chrono::minutes(10);
    // New feeds one sync adds at most; the rest come with the next ones.
    std::size_t max_new_feeds = 5000;
    // With the item store, stars travel both ways, matches are kept beside the items, and
    // the articles only the server still holds come into it, at most this many a sync.
    items::item_store* items = nullptr;
    std::size_t max_server_items = 100000;

private:
    void run_sync(const account& user, const std::vector<local_feed>& feeds,
                  const progress_function& progress, sync_result& result);

    std::string dir_;
    read_state& store_;
};

// The tree's feeds for a sync.
std::vector<local_feed> local_feeds(const platform::tree_view& tree, const feed_paths& paths);
// Adds the feeds to the tree, each in the top-level folder of its category's title (made
// when missing); returns the nodes added. The caller saves the list. N feeds cost
// O(N log N) with the tree's size.
std::vector<platform::tree_node*> add_feeds(platform::tree_view& tree,
                                            const std::vector<new_feed>& feeds);
// add_feeds a slice at a time, so that the main thread is not held: adds feeds from `next`
// on until `until`, at least one, appending the nodes to `added`; returns the next feed's
// index (feeds.size() when all are in).
std::size_t add_feeds_until(platform::tree_view& tree, const std::vector<new_feed>& feeds,
                            std::size_t next, std::chrono::steady_clock::time_point until,
                            std::vector<platform::tree_node*>& added);

// The form an address is compared in: scheme and host in lower case, without port and
// trailing "/" (the server drops the port of the addresses it stores).
std::string comparable_address(std::string_view address);

} // namespace orvik::sync
