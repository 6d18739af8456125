#pragma once
// The item store: every item each feed has brought, kept after it leaves the feed's
// document, with its statuses (read, new in the last download, starred), in one SQLite file
// (items.db in the program directory, WAL). Feeds are known by their stable identity, items
// by identity_key of their identity. Text is kept as the program holds it. Safe for the
// workers and the main thread at once: calls are serialised, each write is one transaction.

#include "content/channel.h"
#include "items/item_search.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvik::items {

class database;
class search_index;
class statement;

// The store's file in the program directory.
inline constexpr const char* store_file_name = "items.db";

// How the file stood when the store was opened.
enum class store_health {
    created,    // there was none: a new, empty store
    opened,     // read as it was
    damaged,    // not a store, or cut short: kept beside itself, a new one made in its place
    newer,      // written by a newer program: left as it is, this run keeps items in memory
    unwritable, // cannot be written (a directory in its place, read-only, no room): this run
                // keeps in memory what could be read of it
};

struct store_opening {
    store_health health = store_health::created;
    std::string copy;   // damaged: where the file's bytes were kept ("" when no copy could be made)
    std::string reason; // SQLite's words for what failed
    bool kept_in_memory = false; // unwritable: what the file held was copied into memory
    // Nothing came from the file: what the stored documents hold is to be taken in.
    bool needs_filling() const { return health != store_health::opened && !kept_in_memory; }
    // Whether the user is to be told, once.
    bool worth_telling() const {
        return health != store_health::created && health != store_health::opened;
    }
};

// The plain words telling the user how the store was found (windows-1251); "" when there
// is nothing to tell.
std::string opening_notice(const store_opening& opening, const std::string& path);

struct stored_item {
    std::uint64_t key = 0;
    item_t fields;               // as parsed; fields.id is the identity
    std::int64_t first_seen = 0; // seconds since 1970, in the feed's document
    std::int64_t last_seen = 0;
    int position = 0;         // its place in the last document that held it
    bool in_document = false; // held by the feed's last document
    bool read = false;
    bool fresh = false; // new in the feed's last download
    bool starred = false;
};

// An item that only the sync server still holds, to be kept as one that left the document.
struct server_item {
    item_t fields; // fields.id is the identity
    std::int64_t server_id = 0;
    bool read = false;
    bool starred = false;
};

// An item with the feed that brought it.
struct feed_item {
    std::string feed;
    stored_item item;
};

// A starred item with the feed that brought it.
struct starred_item {
    std::string feed;
    stored_item item;
};

struct item_counts {
    int total = 0;  // every item kept, the document's own and those that left
    int unread = 0; // of those, not read
};

// How long a feed's items are kept after they left its document. Starred items always are.
struct retention {
    enum class rule : std::uint8_t {
        usual,      // read ones usual_days after they left, unread until read; at most usual_most
        everything, // all of them
        days,       // read or not, `number` days after they left
        items,      // at most `number` of them: the oldest read go first, then the oldest unread
    };
    static constexpr int usual_days = 90;
    static constexpr int usual_most = 2000;
    rule kind = rule::usual;
    int number = 0;
    bool operator==(const retention&) const = default;
};

// The rule as the settings and the feed list write it: "usual", "everything", "days:N",
// "items:N"; nothing for any other text.
std::optional<retention> read_retention(std::string_view text);
std::string retention_text(const retention& rule);

// A feed's document to be stored: its items in document order, and the rule its kept items
// follow.
struct feed_document {
    std::string feed;
    std::vector<item_t> items;
    retention keep = {};
    // identity_key of each item's identity, when worked out already (by the download's
    // thread, sparing the batch's); empty otherwise.
    std::vector<std::uint64_t> keys = {};
};

// What storing a document did to its feed.
struct document_outcome {
    int new_items = 0; // identities the feed never brought before
    item_counts counts;
    item_counts kept; // of counts, the items no longer in the document
};

// What a feed's items were before the store knew them, for taking them in once.
struct prior_marks {
    std::vector<std::uint64_t> read;       // keys of items read
    std::vector<std::uint64_t> fresh;      // keys of items the last download brought
    std::vector<std::uint64_t> remembered; // keys of items no longer held, read or not
    std::vector<std::uint64_t> remembered_read;
};

// A name for the starred items of `feed` once it left the list, `now` in seconds since 1970;
// no feed identity has its form.
std::string departed_name(const std::string& feed, std::int64_t now);
// Whether a store's feed name is one departed_name gave.
bool is_departed(std::string_view feed);

class item_store {
public:
    // No feed keeps more items than this, whatever the retention rules say: the oldest not
    // starred go first, read before unread.
    static constexpr int hard_cap_per_feed = 20000;

    // Opens the file at `path` ("" keeps the store in memory). A file that cannot be used is
    // dealt with as store_health says; the store is always usable.
    explicit item_store(const std::string& path);
    ~item_store();
    item_store(const item_store&) = delete;
    item_store& operator=(const item_store&) = delete;

    const store_opening& opening() const { return opening_; }
    const std::string& path() const { return path_; }
    // Whether what is stored reaches the file (false: memory only this run).
    bool on_disk() const;

    // Stores the documents of a batch in one transaction: each feed's items take their place,
    // the document's items are marked held and seen `now` (seconds since 1970), those it no
    // longer holds are kept. A batch that cannot be written stays queued and goes first in
    // the next; nothing then (write_error() says why). Outcomes in batch order.
    std::optional<std::vector<document_outcome>> store_documents(std::vector<feed_document> batch,
                                                                 std::int64_t now);
    // Copies what the log holds into the file, beside the writes and reads under way, on a
    // connection of its own: the last close then has little left to copy.
    void checkpoint();
    // The same in the background, unless one is under way already: returns at once.
    void checkpoint_soon();
    // Batches waiting after a failed write.
    std::size_t queued_batches() const;
    // SQLite's code of the last failed write (13 a full disk), 0 after one that worked.
    int write_error() const;

    // Drops the feed's kept items the rule no longer keeps (`now` in seconds since 1970),
    // remembering their identities so that a feed sending one again does not make it new.
    // Returns how many went. Also part of every store_documents.
    int apply_retention(const std::string& feed, const retention& rule, std::int64_t now);

    // Takes in a feed the store does not know yet with its items and what was known of them
    // (the stored document and the read marks before the store); nothing new is counted.
    // False when the feed is known already or the write failed.
    bool adopt_feed(const feed_document& document, const prior_marks& marks, std::int64_t now);

    // A feed's items: the document's own in document order, then the kept ones, those that
    // left last first.
    std::vector<stored_item> feed_items(const std::string& feed) const;
    std::optional<stored_item> item(const std::string& feed, std::uint64_t key) const;
    // The items of these candidates (find_items) in their order; those no longer kept are
    // passed over.
    std::vector<feed_item> items_of(const std::vector<item_candidate>& candidates) const;
    // The identities of every feed the store knows.
    std::vector<std::string> feed_names() const;
    bool knows(const std::string& feed) const;
    // Nothing for a feed the store does not know.
    std::optional<item_counts> count(const std::string& feed) const;
    // The feed's items that left its document, and of those the unread; zero for a feed the
    // store does not know.
    item_counts kept_count(const std::string& feed) const;
    // The identities of every feed the store knows.
    std::unordered_set<std::string> known_feeds() const;
    // Calls `visit` with the read state of every item a feed's document holds.
    void for_each_mark(const std::function<void(const std::string& feed, std::uint64_t key,
                                                bool read)>& visit) const;
    bool starred(const std::string& feed, std::uint64_t key) const;
    // Every feed's starred items, those seen last first; of one download, in document order.
    std::vector<starred_item> starred_items() const;
    // How many are starred, and of those unread.
    item_counts starred_count() const;
    // Every known feed's counts.
    std::unordered_map<std::string, item_counts> counts() const;

    // Each of these is a transaction of its own, on the disk when it returns. True when
    // anything changed.
    bool set_read(const std::string& feed, std::uint64_t key, bool read = true);
    bool set_starred(const std::string& feed, std::uint64_t key, bool starred = true);
    // Stars or unstars several of the feed's items in one transaction; keys it does not hold
    // are passed over. Returns how many changed.
    int set_starred_items(const std::string& feed, const std::vector<std::uint64_t>& keys,
                          bool starred = true);
    // Returns how many were unread.
    int mark_feed_read(const std::string& feed);
    int mark_all_read();
    // The read and star of each of the feed's items by key, in one query.
    struct item_flags {
        bool read = false;
        bool starred = false;
    };
    std::unordered_map<std::uint64_t, item_flags> flags(const std::string& feed) const;
    // The sync server's article ids of the feed's items, with the items' keys.
    std::unordered_map<std::int64_t, std::uint64_t> server_ids(const std::string& feed) const;
    // Notes the server's article id of each item (key, id) in one transaction; keys it does
    // not hold are passed over. Returns how many changed.
    int set_server_ids(const std::string& feed,
                       const std::vector<std::pair<std::uint64_t, std::int64_t>>& ids);
    // Keeps items that only the server holds as items that left the feed's document, seen
    // `now`, in one transaction: identities the feed holds, or held and dropped, are passed
    // over, and no more come in than bring the feed to hard_cap_per_feed, starred or not (a
    // server may send any number). Returns how many came in; 0 for a feed not known here.
    int add_server_items(const std::string& feed, const std::vector<server_item>& items,
                         std::int64_t now);
    // Deletes the feed and everything kept of it.
    bool forget_feed(const std::string& feed);
    // Moves the feed's items to another identity (unknown until then).
    bool rename_feed(const std::string& from, const std::string& to);
    // Moves the feed's starred items, in one transaction, to `departed`, a name no feed of
    // the list has (departed_name), where they stay among starred_items and count in no
    // feed. Returns how many went; the feed itself is left as it is.
    int set_starred_apart(const std::string& feed, const std::string& departed);
    // How many of the feed's items are starred.
    int starred_count(const std::string& feed) const;
    // Of a departed feed, the items no longer starred go, and the feed with the last of
    // them: nothing shows them any more. Returns how many went.
    int forget_unstarred_departed(const std::string& departed);

    // The read marks file (read.dat) and the store: a start reads the marks back only when
    // they may differ. The marks' version changes with every write to them; nothing while
    // the marks of a batch are not yet in the read marks (see marks_mirrored).
    std::optional<std::uint64_t> marks_version() const;
    // The read marks have taken in what the last store_documents wrote.
    void marks_mirrored();
    // `file` was written with the marks as they stood at `version`: remembered with the
    // file's identity on the disk, unless the marks changed since.
    void marks_file_saved(const std::string& file, std::uint64_t version);
    // Whether `file` is the read marks file last remembered, unchanged since, with no write
    // to the marks after it.
    bool in_step_with(const std::string& file) const;

    // The items a query (windows-1251, see search_query.h) finds through the search index:
    // one page of candidates and how many there are. An index found damaged is rebuilt from
    // the items in the background; until then, and while the index has many items yet to
    // take in (a first start), index_unusable, and nothing is found.
    found_candidates find_items(std::string_view query, const search_options& options = {}) const;
    // How many items the query finds, and of those the unread (the page options aside).
    item_counts match_count(std::string_view query, const search_options& options = {}) const;
    // Checks the index against the items (reading all of it: seconds for a million items,
    // while writes wait); a damaged one is rebuilt in the background. True when it was sound.
    bool check_search_index();
    // Whether the index is being rebuilt now.
    bool rebuilding_index() const;
    // Waits until the index has taken in every change and a rebuild under way has ended.
    void wait_for_index() const;
    // Once after the index was found damaged, the words telling the user (windows-1251); ""
    // otherwise.
    std::string take_index_notice() const;

private:
    struct statements;
    void open_file();
    bool use_database(database db);
    void use_memory(bool copy_from_file);
    bool write_batch(std::vector<feed_document>& batch, std::int64_t now,
                     std::vector<document_outcome>* outcomes);
    std::optional<std::int64_t> feed_id(const std::string& feed) const;
    // The same on `db`, the reading connection or the writing one, whose lock is held.
    std::optional<std::int64_t> feed_id_in(const database& db, const std::string& feed) const;
    // The feed's id, and whether it was added now.
    std::pair<std::int64_t, bool> ensure_feed(const std::string& feed);
    void store_one(std::int64_t feed, bool added, const feed_document& document, std::int64_t now,
                   document_outcome& outcome);
    void enforce_cap(std::int64_t feed);
    int drop_kept(std::int64_t feed, const retention& rule, std::int64_t now);
    // How many of the feed's items left its document.
    int kept_total(std::int64_t feed) const;
    // All of the feed's items, and those of them no longer in the document.
    std::pair<item_counts, item_counts> count_of(std::int64_t feed) const;
    // `marks`: the change writes read marks, which the remembered read marks file no longer
    // holds then.
    bool run_change(const std::function<bool()>& change, bool marks);
    void forget_marks_file();
    void marks_written();
    // Steps a statement without rows, noting a failure for the transaction under way.
    void run(statement& change);

    // Runs `query` on the reading connection when there is one (a file in WAL mode: it sees
    // the last commit and never waits for a batch being written), else on the one connection.
    template <class Query> auto reading(Query query) const;
    // Opened at the first read: a run that reads nothing does without it.
    void open_reader() const;
    // Whether a second connection to the file can be opened.
    bool reader_usable() const;

    std::string path_;
    store_opening opening_;
    mutable std::mutex lock_;
    std::unique_ptr<database> db_;
    mutable std::mutex reader_lock_;
    mutable bool reader_tried_ = false;
    mutable std::unique_ptr<database> reader_;
    mutable std::unique_ptr<statement> reader_find_feed_;
    std::unique_ptr<statements> statements_;
    std::mutex checkpoint_lock_;
    bool checkpointer_tried_ = false;
    std::unique_ptr<database> checkpointer_;
    std::mutex background_lock_;
    std::future<void> background_checkpoint_; // ends before the connections close
    // Kept in step with the items on the writing connection; stopped before it closes.
    std::unique_ptr<search_index> index_;
    std::vector<std::vector<feed_document>> queued_;
    int write_error_ = 0;
    bool step_failed_ = false; // a step of the transaction under way failed
    std::uint64_t marks_version_ = 0;
    int unmirrored_ = 0;            // batches whose marks the read marks have yet to take in
    bool marks_file_known_ = false; // marks_file holds a row
};

} // namespace orvik::items
