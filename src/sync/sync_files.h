#pragma once
// The sync's files in the program directory: what the server last said of its articles and
// the state both sides last agreed on (sync.json), and the marks of the program waiting for
// the server or sent and not yet seen applied there (sync-queue.txt), both of one account.
// Every file is read only when it is a regular file of a sane size, every field with its
// type checked; a file that cannot be read is kept beside itself and said so once.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::sync {

// An article of the server as last seen.
struct article {
    std::int64_t feed = 0;
    bool unread = true;
    // The state both sides last agreed on: -1 none yet (not matched), 0 unread, 1 read.
    int agreed = -1;
    bool marked = false; // starred on the server
    // The star both sides last agreed on: -1 none yet, 0 unstarred, 1 starred.
    int agreed_star = -1;
    std::string link;
    std::string title;
    std::int64_t updated = 0;
    // The item it was matched with: the feed's reading key ("" not yet) and the item's key.
    // Kept so that a sync reads a feed's document only for articles new to it.
    std::string local_feed;
    std::uint64_t item = 0;
};

struct server_state {
    std::string server;
    std::string user;
    std::int64_t max_id = 0;
    // When the server's marks were last compared with the articles kept (seconds since 1970).
    std::int64_t read_checked = 0;
    std::map<std::int64_t, article> articles;
    // The feeds both sides had at the end of the last sync, as comparable addresses.
    std::set<std::string> shared;
    // Whether `shared` was ever recorded: a state from before knows nothing of it.
    bool knows_shared = false;
};

struct queued_mark {
    std::int64_t id = 0;
    bool read = false; // of a star mark: starred
};

struct mark_queue {
    // The account the marks were made for; "" in a queue of the first layout, whose account
    // is the state's.
    std::string server;
    std::string user;
    std::vector<queued_mark> pending; // oldest first
    std::vector<queued_mark> sent;    // sent, to be seen applied at the next look
    // The same of the stars: pending, and sent to be seen applied at the next sync.
    std::vector<queued_mark> stars_pending;
    std::vector<queued_mark> stars_sent;
    bool empty() const {
        return pending.empty() && sent.empty() && stars_pending.empty() && stars_sent.empty();
    }
};

// Later marks of the same articles replace the earlier ones, at the end, in one pass: a
// queue may hold a million marks.
void enqueue(std::vector<queued_mark>& queue, const std::vector<queued_mark>& later);
// The run of equal marks from `from` on, at most 500 (one request's worth): their ids, and
// the index past the run.
std::size_t run_of_marks(const std::vector<queued_mark>& queue, std::size_t from,
                         std::vector<std::int64_t>& ids);

// Throws the sync's failure to write its files unless `saved`.
void check_saved(bool saved);

// Nothing when the bytes are not a state of a layout this program reads.
std::optional<server_state> parse_state(std::string_view bytes);
std::string state_bytes(const server_state& state);
std::optional<mark_queue> parse_queue(std::string_view bytes);
std::string queue_bytes(const mark_queue& queue);

// The larger files are refused: a state of a million articles is some 150 MB.
inline constexpr std::size_t largest_state_file = std::size_t{512} << 20;
inline constexpr std::size_t largest_queue_file = std::size_t{256} << 20;

class sync_files {
public:
    explicit sync_files(std::string dir);

    server_state state;
    mark_queue queue;
    // What the load had to say (UTF-8 sentences), each said once: the file is written
    // clean after it.
    std::vector<std::string> notices;
    // Why nothing may be written: a directory or special file stands in a file's place.
    std::string blocked;
    // The queue could not be read: its marks are unknown, so this sync takes no server
    // mark over a local one.
    bool queue_lost = false;

    // The queue's and the state's account is this one; when another one's, that one's files
    // are put aside under its own names and this account's taken up (empty when new).
    void take_account(const std::string& server, const std::string& user);
    // Whether the queue is of the account (server, user).
    bool queue_is_of(const std::string& server, const std::string& user) const;

    // The queue first, then the state: a crash between the two queues a mark twice, never
    // loses it. Each file is written only when its bytes change.
    bool save();
    bool save_queue();
    // The first `count` pending marks were sent: recorded without rewriting the queue.
    bool note_sent(std::size_t count);

private:
    void load();

    std::string dir_;
    // What the queue file holds, and its hash for the notes of marks sent.
    const std::string& queue_hash();

    std::string state_bytes_, queue_bytes_, queue_hash_;
    std::size_t sent_noted_ = 0;
};

} // namespace orvik::sync
