#pragma once
// What the reader has read, kept across feeds, runs and crashes: for every feed (by the base
// name of its files) the items of its last stored document and those seen within the last
// days, each with whether it was read and whether the last download brought it. Items are
// known by a 64-bit hash of their identity (item_t::id); the whole store is loaded once and
// written atomically as one small binary file. Safe for the workers and the main thread
// at once.

#include "content/channel.h"
#include "core/files.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvik {

// The store's file in the program directory.
inline constexpr const char* read_marks_file_name = "read.dat";

// The key an identity is stored under.
std::uint64_t identity_key(std::string_view identity);
// The keys of the channel's items, in item order.
std::vector<std::uint64_t> identity_keys(const channel_t& channel);
// Days since 1970 of a moment; the store's unit of time.
std::int32_t day_number(std::chrono::system_clock::time_point at);

// How an item of a feed stands in the store.
enum class item_mark : std::uint8_t {
    unknown, // not in the store (a feed never stored, or an item it has not seen)
    unread,
    fresh, // unread and brought by the last download
    read,
};

// One item the store holds for a feed, for handing the marks on.
struct marked_key {
    std::uint64_t key = 0;
    bool read = false;
    bool fresh = false;
    bool in_document = false; // in the feed's last stored document
};

struct unread_count {
    int total = 0;  // items of the last stored document
    int unread = 0; // of those, not read
};

// Where the marks are kept for good, with the items that left their feed's document (the
// item store): told of every change as it is made, and asked for the items the documents no
// longer hold.
class kept_marks {
public:
    virtual ~kept_marks() = default;
    // Each on the disk when it returns.
    virtual void set_read(const std::string& feed, std::uint64_t key, bool read) = 0;
    virtual void mark_feed_read(const std::string& feed) = 0;
    virtual void mark_all_read() = 0;
    virtual void forget_feed(const std::string& feed) = 0;
    // The feed's items kept after they left its document, and of those the unread.
    virtual unread_count kept_count(const std::string& feed) const = 0;
    // How a kept item stands; unknown when it is not kept.
    virtual item_mark kept_mark(const std::string& feed, std::uint64_t key) const = 0;
    // The marks' version while they are in step with the read marks' own; nothing when a
    // change is still on its way to them.
    virtual std::optional<std::uint64_t> marks_version() const { return std::nullopt; }
    // The read marks were written to `file` as they stood at `version`.
    virtual void marks_saved(const std::string& /*file*/, std::uint64_t /*version*/) {}
};

class read_state {
public:
    // Identities absent from a feed's document this long are forgotten.
    static constexpr std::int32_t forget_after_days = 30;
    // And no more of them than the document holds, or than this for a short document.
    static constexpr std::size_t remembered_absent_least = 1000;
    // A change waits this long for others before it is written.
    static constexpr std::chrono::seconds save_delay{3};
    // A larger file is not read (nor written over).
    static constexpr std::size_t largest_file = std::size_t{1} << 30;

    // `path` "": kept in memory only.
    explicit read_state(std::string path = "");
    read_state(const read_state&) = delete;
    read_state& operator=(const read_state&) = delete;

    const std::string& path() const { return path_; }
    // Where the next load reads and the next save writes.
    void set_path(std::string path) {
        std::lock_guard saving(saving_);
        path_ = std::move(path);
    }
    // From now on every change is handed to `kept` as well, and counts and marks take in
    // the items it keeps; null: none. Outlives the store or is unset first.
    void keep_marks_in(kept_marks* kept) {
        std::lock_guard guard(lock_);
        kept_ = kept;
    }
    // Reads the file, replacing what is held. A damaged file is read as far as it goes and
    // kept beside itself (keep_damaged_copy) before anything is written over it; the store
    // is then written clean at the next save. A FIFO, device, directory, broken link or
    // oversized file in its place is neither read nor ever written over (not_a_file).
    const read_report& load();
    // How the file was read by the last load; a damage is reported by the caller once.
    const read_report& file_report() const { return report_; }

    // A feed's new document was stored: its items' keys in document order. Returns how many
    // are new, that is not in the previous document (all of them when the feed was never
    // stored). Items of the document are marked seen `today`; those no longer in it are
    // kept `forget_after_days` for a document that brings them back, read or not.
    int note_document(const std::string& feed, const std::vector<std::uint64_t>& keys,
                      std::int32_t today);
    // Takes a stored document as the feed's previous one without counting anything new:
    // for a feed stored before the store knew it. Nothing when the feed is known.
    void adopt_document(const std::string& feed, const std::vector<std::uint64_t>& keys,
                        std::int32_t today);
    bool knows(const std::string& feed) const;
    // Every item the store holds for the feed, in key order.
    std::vector<marked_key> marks_of(const std::string& feed) const;
    // Nothing for a feed the store does not know.
    std::optional<unread_count> count(const std::string& feed) const;
    // The same, with the kept items' share as the one who just wrote them counted it.
    std::optional<unread_count> count(const std::string& feed, const unread_count& kept) const;
    item_mark mark(const std::string& feed, std::uint64_t key) const;
    // Whether the feed's last download brought the item, read since or not; nothing for a
    // feed the store does not know.
    std::optional<bool> brought_by_last_download(const std::string& feed, std::uint64_t key) const;
    // Marks one item read (or unread again); true when that changed anything.
    bool set_read(const std::string& feed, std::uint64_t key, bool read = true);
    // Every item of the feed's document read; returns how many were not.
    int mark_feed_read(const std::string& feed);
    // Every item of every feed read; returns how many were not.
    int mark_all_read();
    // Forgets the feed (deleted from the list, or its files renamed).
    void forget_feed(const std::string& feed);
    // The feed's marks under another name (its address moved); marks already kept under
    // `to` stay. False when `from` had none.
    bool rename_feed(const std::string& from, const std::string& to);
    std::size_t feed_count() const;

    // Changed since the last save.
    bool modified() const;
    // Writes the store atomically when it changed; false when that failed (it stays
    // modified and is tried again). A damaged file without a copy is never written over.
    bool save();
    // save() once the first change since the last save is save_delay old; true when there
    // was nothing due or the save worked.
    bool save_if_due(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // save_if_due(now) (or save() when `now` is unset) on a thread of its own, so that a
    // long store does not hold the caller; nothing when the last such save is still under
    // way, as changes it did not take are saved by the next. False when the last one
    // looked at failed. Saves never overlap. Only the thread that calls it may call
    // finish_saving.
    bool save_in_background(std::optional<std::chrono::steady_clock::time_point> now);
    // Waits for the save save_in_background started; false when it failed, true when there
    // was none.
    bool finish_saving();

    // The file's bytes for what is held; for tests and save().
    std::string serialize() const;
    // Replaces what is held with what `bytes` hold, as far as they can be read; false when
    // not all could.
    bool deserialize(std::string_view bytes);

private:
    struct entry {
        std::uint64_t key;
        std::int32_t seen; // the day of the last document that held it
        std::uint8_t flags;
    };
    struct feed_items {
        std::vector<entry> entries; // sorted by key
        unread_count counts;
    };
    enum flag : std::uint8_t { read_flag = 1, in_document_flag = 2, fresh_flag = 4 };
    struct block {
        std::string name;
        feed_items items;
    };

    static std::optional<block> take_block(std::string_view& bytes, std::size_t& work);
    static void forget_beyond(std::vector<entry>& entries, std::size_t absent_limit);

    static void recount(feed_items& items);
    static const entry* find(const feed_items& items, std::uint64_t key);
    static entry* find(feed_items& items, std::uint64_t key) {
        return const_cast<entry*>(find(static_cast<const feed_items&>(items), key));
    }
    void store_document(feed_items& items, const std::vector<std::uint64_t>& keys,
                        std::int32_t today, bool count_new, int& new_count);
    void changed();
    bool due_at(std::chrono::steady_clock::time_point now) const;

    std::string path_;
    kept_marks* kept_ = nullptr;
    read_report report_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, feed_items> feeds_;
    bool modified_ = false;
    std::optional<std::chrono::steady_clock::time_point> changed_at_;
    std::mutex saving_; // held through each save
    // Last, so that it is waited for while the store is still whole.
    std::future<bool> background_save_;
};

} // namespace orvik
