#include "items/item_store.h"

#include "content/ansi.h"
#include "content/texts.h"
#include "core/files.h"
#include "items/item_schema.h"
#include "items/search_index.h"
#include "items/sqlite_handles.h"
#include "reading/read_state.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <tuple>
#include <unordered_set>

namespace orvik::items {

namespace {

// SQLite keeps integers signed; keys go in and out bit for bit.
std::int64_t as_column(std::uint64_t key) {
    return static_cast<std::int64_t>(key);
}
std::uint64_t as_key(std::int64_t column) {
    return static_cast<std::uint64_t>(column);
}

std::uint32_t big_endian(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
}

std::int64_t file_size(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

// A file that is no SQLite database, or one shorter than its header says while no
// write-ahead log holds the rest.
bool looks_damaged(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[100] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const std::streamsize got = in.gcount();
    if (got == 0)
        return false; // an empty file is a new database to SQLite
    static constexpr char magic[] = "SQLite format 3";
    if (got < static_cast<std::streamsize>(sizeof header) ||
        std::equal(magic, magic + sizeof magic, header) == false)
        return true;
    std::uint32_t page_size = std::uint32_t(header[16]) << 8 | header[17];
    if (page_size == 1)
        page_size = 65536;
    const std::uint32_t pages = big_endian(header + 28);
    const bool size_valid = big_endian(header + 24) == big_endian(header + 92) && pages > 0;
    if (!size_valid || file_size(path + "-wal") > 0)
        return false;
    return file_size(path) < static_cast<std::int64_t>(page_size) * pages;
}

// A file's identity on the disk: a rewrite by rename, or by another program, changes it.
std::optional<std::string> file_stamp(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
           std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void remove_database_files(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
}

// The columns feed_items and item read, in this order.
// An item in its feed's document was last seen when the document was stored.
constexpr const char* item_columns =
    "key, identity, title, link, description, author, category, date, enclosure, first_seen, "
    "CASE WHEN in_document THEN (SELECT seen FROM feeds WHERE feeds.id = items.feed) ELSE "
    "last_seen END AS seen_last, position, in_document, read, fresh, starred";

stored_item read_row(const statement& row) {
    stored_item item;
    item.key = as_key(row.integer(0));
    item.fields.id = row.text(1);
    item.fields.title = row.text(2);
    item.fields.link = row.text(3);
    item.fields.description = row.text(4);
    item.fields.author = row.text(5);
    item.fields.category = row.text(6);
    item.fields.date = row.text(7);
    item.fields.enclosure = row.text(8);
    item.first_seen = row.integer(9);
    item.last_seen = row.integer(10);
    item.position = static_cast<int>(row.integer(11));
    item.in_document = row.integer(12) != 0;
    item.read = row.integer(13) != 0;
    item.fresh = row.integer(14) != 0;
    item.starred = row.integer(15) != 0;
    return item;
}

// The places of a document's items, given those they had in the last document (nothing for
// an item that was not there). Places only order the items: while the items that stay keep
// their order and the others fit around them, as when a feed adds items at its top and
// drops them at its end, every item that stays keeps its place and its row is left alone.
std::vector<std::int64_t>
places_in_document(const std::vector<std::optional<std::int64_t>>& before) {
    const std::size_t count = before.size();
    std::vector<std::int64_t> places(count);
    std::optional<std::size_t> last; // the index of the last item that had a place
    bool fits = true;
    for (std::size_t i = 0; i < count && fits; ++i) {
        if (!before[i])
            continue;
        if (last) {
            // Between two items that stay: room enough for those between them.
            fits = *before[i] - *before[*last] > static_cast<std::int64_t>(i - *last - 1);
        } else {
            for (std::size_t j = 0; j < i; ++j)
                places[j] = *before[i] - static_cast<std::int64_t>(i - j);
        }
        if (fits && last)
            for (std::size_t j = *last + 1; j < i; ++j)
                places[j] = *before[*last] + static_cast<std::int64_t>(j - *last);
        places[i] = *before[i];
        last = i;
    }
    if (!fits || !last) {
        for (std::size_t i = 0; i < count; ++i)
            places[i] = static_cast<std::int64_t>(i);
        return places;
    }
    for (std::size_t j = *last + 1; j < count; ++j)
        places[j] = *before[*last] + static_cast<std::int64_t>(j - *last);
    return places;
}

// Why a file cannot be written, in the user's words.
std::string reason_for(int code) {
    switch (code) {
    case SQLITE_FULL:
        return tr_text("items", "нет места на диске");
    case SQLITE_READONLY:
        return tr_text("items", "только для чтения");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return tr_text("items", "нет прав");
    default:
        return tr_text("items", "файл нельзя открыть");
    }
}

} // namespace

std::string opening_notice(const store_opening& opening, const std::string& path) {
    switch (opening.health) {
    case store_health::created:
    case store_health::opened:
        return {};
    case store_health::damaged:
        return tr_text("items", "Хранилище новостей ") + path +
               tr_text("items", " было повреждено. Оно создано заново из сохранённых каналов") +
               (opening.copy.empty()
                    ? tr_text("items", "; копию повреждённого файла сохранить не удалось.")
                    : tr_text("items", ", повреждённый файл сохранён как ") + opening.copy + ".");
    case store_health::newer:
        return tr_text("items", "Хранилище новостей ") + path +
               tr_text("items",
                       " записано более новой версией программы. Оно оставлено как есть; до "
                       "выхода новости хранятся только в памяти.");
    case store_health::unwritable:
        return tr_text("items", "В хранилище новостей ") + path +
               tr_text("items", " нельзя записать (") + opening.reason +
               tr_text("items", "). До выхода новости хранятся только в памяти.");
    }
    return {};
}

std::optional<retention> read_retention(std::string_view text) {
    using rule = retention::rule;
    if (text == "usual")
        return retention{rule::usual, 0};
    if (text == "everything")
        return retention{rule::everything, 0};
    for (const auto& [prefix, kind] :
         {std::pair{std::string_view("days:"), rule::days}, {"items:", rule::items}}) {
        if (!text.starts_with(prefix))
            continue;
        const std::string_view digits = text.substr(prefix.size());
        int number = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size() || number < 0 ||
            digits.empty())
            return std::nullopt;
        return retention{kind, number};
    }
    return std::nullopt;
}

std::string retention_text(const retention& keep) {
    switch (keep.kind) {
    case retention::rule::usual:
        return "usual";
    case retention::rule::everything:
        return "everything";
    case retention::rule::days:
        return "days:" + std::to_string(keep.number);
    case retention::rule::items:
        return "items:" + std::to_string(keep.number);
    }
    return "usual";
}

struct item_store::statements {
    explicit statements(const database& db)
        : find_feed(db, "SELECT id FROM feeds WHERE name = ?"),
          add_feed(db, "INSERT INTO feeds (name) VALUES (?)"),
          keys(db, "SELECT key, in_document, position FROM items WHERE feed = ?"),
          dropped_keys(db, "SELECT key, read FROM dropped WHERE feed = ?"),
          undrop(db, "DELETE FROM dropped WHERE feed = ? AND key = ?"),
          seen(db, "SELECT seen FROM feeds WHERE id = ?"),
          set_seen(db, "UPDATE feeds SET seen = ?2 WHERE id = ?1"),
          not_fresh(db, "UPDATE items SET fresh = 0 WHERE feed = ? AND fresh = 1"),
          leave_document(db, "UPDATE items SET in_document = 0, last_seen = ?3 "
                             "WHERE feed = ?1 AND key = ?2"),
          insert(db, "INSERT INTO items (feed, key, identity, title, link, description, author, "
                     "category, date, enclosure, first_seen, last_seen, position, in_document, "
                     "read, fresh) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11, "
                     "?12, 1, ?13, ?14)"),
          // A row is written only when the item changed or came back: an unchanged
          // document writes nothing.
          refresh(db, "UPDATE items SET identity = ?3, title = ?4, link = ?5, description = ?6, "
                      "author = ?7, category = ?8, date = ?9, enclosure = ?10, position = ?11, "
                      "in_document = 1 WHERE feed = ?1 AND key = ?2 AND (in_document = 0 OR "
                      "position IS NOT ?11 OR identity IS NOT ?3 OR title IS NOT ?4 OR link IS "
                      "NOT ?5 OR description IS NOT ?6 OR author IS NOT ?7 OR category IS NOT ?8 "
                      "OR date IS NOT ?9 OR enclosure IS NOT ?10)"),
          count(db,
                "SELECT count(*), coalesce(sum(read = 0), 0), coalesce(sum(in_document = 0), "
                "0), coalesce(sum(in_document = 0 AND read = 0), 0) FROM items WHERE feed = ?") {}

    statement find_feed, add_feed, keys, dropped_keys, undrop, seen, set_seen, not_fresh,
        leave_document, insert, refresh, count;
};

item_store::item_store(const std::string& path) : path_(path) {
    open_file();
}

bool item_store::reader_usable() const {
    return !path_.empty() && on_disk() && opening_.health != store_health::unwritable;
}

void item_store::open_reader() const {
    reader_tried_ = true;
    if (!reader_usable())
        return;
    database reader = database::open(path_, false);
    if (!reader)
        return;
    sqlite3_busy_timeout(reader.get(), 5000);
    reader.exec("PRAGMA query_only = ON");
    if (schema_version(reader) != current_schema_version())
        return;
    reader_ = std::make_unique<database>(std::move(reader));
    reader_find_feed_ =
        std::make_unique<statement>(*reader_, "SELECT id FROM feeds WHERE name = ?");
    if (!*reader_find_feed_) {
        reader_find_feed_.reset();
        reader_.reset();
    }
}

template <class Query> auto item_store::reading(Query query) const {
    {
        std::lock_guard guard(reader_lock_);
        if (!reader_tried_)
            open_reader();
        if (reader_)
            return query(*reader_);
    }
    std::lock_guard guard(lock_);
    return query(*db_);
}

std::optional<std::int64_t> item_store::feed_id_in(const database& db,
                                                   const std::string& feed) const {
    // Asked for every feed at start: compiled once a connection.
    statement& find = &db == reader_.get() ? *reader_find_feed_ : statements_->find_feed;
    find.reset();
    find.bind(1, feed);
    std::optional<std::int64_t> id;
    if (find.step())
        id = find.integer(0);
    // Reset at once: a statement left stepping would hold its read of the file open.
    find.reset();
    return id;
}

item_store::~item_store() = default;

bool item_store::use_database(database db) {
    db_ = std::make_unique<database>(std::move(db));
    // orvik-tool may write beside the window: a write waits for the other's to end.
    sqlite3_busy_timeout(db_->get(), 5000);
    db_->exec("PRAGMA foreign_keys = ON");
    // A batch's pages stay in memory until its commit rather than spilling into the log
    // halfway (a batch of 100 feeds of 50 items takes about 1.5 MB); the pages are only
    // taken as they are needed, and what is read between batches stays small too.
    db_->exec("PRAGMA cache_size = -4096");
    statements_ = std::make_unique<statements>(*db_);
    statement stamp(*db_, "SELECT 1 FROM marks_file");
    marks_file_known_ = stamp.step();
    index_ = std::make_unique<search_index>(*db_, lock_);
    return statements_->insert && statements_->refresh && statements_->count;
}

void item_store::use_memory(bool copy_from_file) {
    database memory = database::open(":memory:", true);
    if (copy_from_file) {
        database source = database::open_immutable(path_);
        if (source) {
            sqlite3_backup* copy = sqlite3_backup_init(memory.get(), "main", source.get(), "main");
            if (copy) {
                sqlite3_backup_step(copy, -1);
                sqlite3_backup_finish(copy);
            }
        }
    }
    if (schema_version(memory) != current_schema_version()) {
        memory = database::open(":memory:", true);
        migrate(memory, 0);
    } else {
        // What the file held is here: nothing is to be taken in from the documents.
        opening_.kept_in_memory = true;
    }
    use_database(std::move(memory));
}

void item_store::open_file() {
    if (path_.empty()) {
        use_memory(false);
        return;
    }
    if (is_directory(path_)) {
        opening_.health = store_health::unwritable;
        opening_.reason = tr_text("items", "на его месте папка");
        use_memory(false);
        return;
    }
    bool existed = exists(path_) && file_size(path_) > 0;
    if (existed && looks_damaged(path_)) {
        if (const auto copy = keep_damaged_copy(path_))
            opening_.copy = *copy;
        opening_.health = store_health::damaged;
        remove_database_files(path_);
        existed = false;
    }
    database db = database::open(path_, true);
    if (!db) {
        opening_.health = store_health::unwritable;
        opening_.reason = reason_for(db.error_code());
        use_memory(false);
        return;
    }
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        opening_.health = store_health::unwritable;
        opening_.reason = tr_text("items", "только для чтения");
        db = database();
        use_memory(existed);
        return;
    }
    const std::optional<int> version = schema_version(db);
    if (!version) {
        // Not a database after all: kept, then made anew.
        const std::string reason = db.error_text();
        db = database();
        if (opening_.copy.empty())
            if (const auto copy = keep_damaged_copy(path_))
                opening_.copy = *copy;
        opening_.health = store_health::damaged;
        opening_.reason = reason;
        remove_database_files(path_);
        existed = false;
        db = database::open(path_, true);
        if (!db || !schema_version(db)) {
            opening_.health = store_health::unwritable;
            opening_.reason = reason_for(db.error_code());
            use_memory(false);
            return;
        }
    }
    if (version && *version > current_schema_version()) {
        opening_.health = store_health::newer;
        db = database();
        use_memory(false);
        return;
    }
    const int from = version.value_or(0);
    // FULL: a commit is on the disk when it returns, in WAL mode one flush a commit.
    statement mode(db, "PRAGMA journal_mode = WAL");
    mode.step();
    int result = mode.failed() ? db.error_code() : db.exec("PRAGMA synchronous = FULL");
    mode = statement();
    if (result == SQLITE_OK && from < current_schema_version())
        result = migrate(db, from);
    if (result != SQLITE_OK) {
        opening_.health = store_health::unwritable;
        opening_.reason = reason_for(result);
        db = database();
        use_memory(existed && from == current_schema_version());
        return;
    }
    if (opening_.health != store_health::damaged)
        opening_.health = existed && from > 0 ? store_health::opened : store_health::created;
    use_database(std::move(db));
}

bool item_store::on_disk() const {
    return opening_.health == store_health::created || opening_.health == store_health::opened ||
           (opening_.health == store_health::damaged && !path_.empty());
}

void item_store::checkpoint_soon() {
    std::lock_guard guard(background_lock_);
    if (background_checkpoint_.valid() &&
        background_checkpoint_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    background_checkpoint_ = std::async(std::launch::async, [this] { checkpoint(); });
}

void item_store::checkpoint() {
    std::lock_guard guard(checkpoint_lock_);
    if (!checkpointer_tried_) {
        checkpointer_tried_ = true;
        if (!reader_usable())
            return;
        database db = database::open(path_, false);
        // A connection learns the file is in WAL mode at its first read.
        if (db && schema_version(db) == current_schema_version())
            checkpointer_ = std::make_unique<database>(std::move(db));
    }
    if (checkpointer_)
        sqlite3_wal_checkpoint_v2(checkpointer_->get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
}

std::size_t item_store::queued_batches() const {
    std::lock_guard guard(lock_);
    return queued_.size();
}

int item_store::write_error() const {
    std::lock_guard guard(lock_);
    return write_error_;
}

std::optional<std::int64_t> item_store::feed_id(const std::string& feed) const {
    return feed_id_in(*db_, feed);
}

std::pair<std::int64_t, bool> item_store::ensure_feed(const std::string& feed) {
    if (const auto id = feed_id(feed))
        return {*id, false};
    statement& add = statements_->add_feed;
    add.reset();
    add.bind(1, feed);
    run(add);
    return {sqlite3_last_insert_rowid(db_->get()), true};
}

std::pair<item_counts, item_counts> item_store::count_of(std::int64_t feed) const {
    statement& count = statements_->count;
    count.reset();
    count.bind(1, feed);
    item_counts all;
    item_counts kept;
    if (count.step()) {
        all = {static_cast<int>(count.integer(0)), static_cast<int>(count.integer(1))};
        kept = {static_cast<int>(count.integer(2)), static_cast<int>(count.integer(3))};
    }
    // A statement left on its row would hold the connection's read of the file open past
    // the commit: the next batch could not begin once another writer had written, and the
    // log could not be copied back.
    count.reset();
    return {all, kept};
}

void item_store::run(statement& change) {
    change.step();
    if (change.failed())
        step_failed_ = true;
}

void item_store::store_one(std::int64_t feed, bool added, const feed_document& document,
                           std::int64_t now, document_outcome& outcome) {
    // A feed added now has no items, dropped or not, to ask for. Known: each item's place
    // in the last document, if it was there.
    std::unordered_map<std::uint64_t, std::optional<std::int64_t>> known;
    std::unordered_map<std::uint64_t, bool> dropped;
    // The document's items were last seen when it was stored: their rows need no writing
    // at each download, only when they leave it.
    std::int64_t seen_before = now;
    if (!added) {
        statement& keys = statements_->keys;
        keys.reset();
        keys.bind(1, feed);
        while (keys.step())
            known.emplace(as_key(keys.integer(0)),
                          keys.integer(1) != 0 ? std::optional(keys.integer(2)) : std::nullopt);
        // Read once a feed rather than asked for each new item.
        statement& dropped_keys = statements_->dropped_keys;
        dropped_keys.reset();
        dropped_keys.bind(1, feed);
        while (dropped_keys.step())
            dropped.emplace(as_key(dropped_keys.integer(0)), dropped_keys.integer(1) != 0);
        statement& seen = statements_->seen;
        seen.reset();
        seen.bind(1, feed);
        if (seen.step())
            seen_before = seen.integer(0);
        seen.reset();
        statement& not_fresh = statements_->not_fresh;
        not_fresh.reset();
        not_fresh.bind(1, feed);
        run(not_fresh);
    }
    statement& set_seen = statements_->set_seen;
    set_seen.reset();
    set_seen.bind(1, feed).bind(2, now);
    run(set_seen);
    // An identity given twice is the first item's.
    std::unordered_set<std::uint64_t> taken;
    std::vector<const item_t*> items;
    std::vector<std::uint64_t> keys;
    std::vector<std::optional<std::int64_t>> before;
    const bool keyed = document.keys.size() == document.items.size();
    for (std::size_t i = 0; i < document.items.size(); ++i) {
        const item_t& item = document.items[i];
        const std::uint64_t key = keyed ? document.keys[i] : identity_key(item.id);
        if (!taken.insert(key).second)
            continue;
        items.push_back(&item);
        keys.push_back(key);
        const auto found = known.find(key);
        before.push_back(found != known.end() ? found->second : std::nullopt);
    }
    const std::vector<std::int64_t> positions = places_in_document(before);
    int unread = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const item_t& item = *items[i];
        const std::uint64_t key = keys[i];
        const std::int64_t position = positions[i];
        if (known.count(key)) {
            statement& refresh = statements_->refresh;
            refresh.reset();
            refresh.bind(1, feed).bind(2, as_column(key)).bind(3, item.id).bind(4, item.title);
            refresh.bind(5, item.link).bind(6, item.description).bind(7, item.author);
            refresh.bind(8, item.category).bind(9, item.date).bind(10, item.enclosure);
            refresh.bind(11, position);
            run(refresh);
            continue;
        }
        bool read = false;
        bool fresh = false;
        if (const auto once = dropped.find(key); once != dropped.end()) {
            // Dropped once: not new when sent again, and read if it was.
            read = once->second;
            statement& undrop = statements_->undrop;
            undrop.reset();
            undrop.bind(1, feed).bind(2, as_column(key));
            run(undrop);
        } else {
            fresh = true;
            ++outcome.new_items;
        }
        statement& insert = statements_->insert;
        insert.reset();
        insert.bind(1, feed).bind(2, as_column(key)).bind(3, item.id).bind(4, item.title);
        insert.bind(5, item.link).bind(6, item.description).bind(7, item.author);
        insert.bind(8, item.category).bind(9, item.date).bind(10, item.enclosure);
        insert.bind(11, now).bind(12, position);
        insert.bind(13, std::int64_t{read}).bind(14, std::int64_t{fresh});
        run(insert);
        unread += !read;
    }
    std::size_t kept = 0;
    for (const auto& [key, place] : known) {
        if (taken.count(key))
            continue;
        ++kept;
        if (!place)
            continue;
        statement& leave = statements_->leave_document;
        leave.reset();
        leave.bind(1, feed).bind(2, as_column(key)).bind(3, seen_before);
        run(leave);
    }
    // Most documents leave nothing kept behind them: nothing to drop then.
    if (kept > 0)
        drop_kept(feed, document.keep, now);
    const bool over_cap = kept + taken.size() > static_cast<std::size_t>(hard_cap_per_feed);
    if (over_cap)
        enforce_cap(feed);
    if (known.empty() && !over_cap) {
        // Every item is the document's own, each read as it was inserted.
        outcome.counts = {static_cast<int>(taken.size()), unread};
        outcome.kept = {};
    } else {
        std::tie(outcome.counts, outcome.kept) = count_of(feed);
    }
}

void item_store::enforce_cap(std::int64_t feed) {
    // The document's own and starred items stay; of the rest the oldest read go first.
    statement drop(*db_,
                   "DELETE FROM items WHERE feed = ?1 AND key IN (SELECT key FROM items WHERE "
                   "feed = ?1 AND in_document = 0 AND starred = 0 ORDER BY read DESC, "
                   "last_seen ASC, position DESC LIMIT max(0, (SELECT count(*) FROM items "
                   "WHERE feed = ?1) - ?2))");
    drop.bind(1, feed).bind(2, std::int64_t{hard_cap_per_feed});
    run(drop);
}

int item_store::kept_total(std::int64_t feed) const {
    statement count(*db_, "SELECT count(*) FROM items WHERE feed = ? AND in_document = 0");
    count.bind(1, feed);
    return count.step() ? static_cast<int>(count.integer(0)) : 0;
}

int item_store::drop_kept(std::int64_t feed, const retention& keep, std::int64_t now) {
    constexpr std::int64_t day = 24 * 60 * 60;
    // The kept items to drop: those that left before `before` (read ones only unless
    // `unread_too`), then beyond `most` the oldest, read before unread.
    std::optional<std::int64_t> before;
    bool unread_too = false;
    std::optional<int> most;
    switch (keep.kind) {
    case retention::rule::everything:
        return 0;
    case retention::rule::usual:
        before = now - retention::usual_days * day;
        most = retention::usual_most;
        break;
    case retention::rule::days:
        before = now - keep.number * day;
        unread_too = true;
        break;
    case retention::rule::items:
        most = keep.number;
        break;
    }
    int dropped = 0;
    const auto drop_where = [&](const std::string& condition, std::int64_t bound) {
        statement remember(*db_, "INSERT OR REPLACE INTO dropped (feed, key, read) SELECT feed, "
                                 "key, read FROM items WHERE " +
                                     condition);
        remember.bind(1, feed).bind(2, bound);
        run(remember);
        statement drop(*db_, "DELETE FROM items WHERE " + condition);
        drop.bind(1, feed).bind(2, bound);
        run(drop);
        dropped += sqlite3_changes(db_->get());
    };
    const std::string kept = "feed = ?1 AND in_document = 0 AND starred = 0";
    if (before)
        drop_where(kept + " AND last_seen < ?2" + (unread_too ? "" : " AND read = 1"), *before);
    if (most && kept_total(feed) > *most)
        drop_where(kept + " AND key IN (SELECT key FROM items WHERE " + kept +
                       " ORDER BY read DESC, last_seen ASC, position DESC LIMIT max(0, (SELECT "
                       "count(*) FROM items WHERE feed = ?1 AND in_document = 0) - ?2))",
                   *most);
    return dropped;
}

int item_store::apply_retention(const std::string& feed, const retention& keep, std::int64_t now) {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id)
        return 0;
    int dropped = 0;
    run_change(
        [&] {
            dropped = drop_kept(*id, keep, now);
            return dropped > 0;
        },
        false);
    return dropped;
}

bool item_store::write_batch(std::vector<feed_document>& batch, std::int64_t now,
                             std::vector<document_outcome>* outcomes) {
    transaction change(*db_);
    if (!change.began()) {
        write_error_ = db_->error_code();
        return false;
    }
    step_failed_ = false;
    std::vector<document_outcome> results(batch.size());
    forget_marks_file();
    for (std::size_t i = 0; i < batch.size() && !step_failed_; ++i) {
        const auto [feed, added] = ensure_feed(batch[i].feed);
        store_one(feed, added, batch[i], now, results[i]);
    }
    if (step_failed_) {
        write_error_ = db_->error_code();
        return false;
    }
    if (const int result = change.commit(); result != SQLITE_OK) {
        write_error_ = result;
        return false;
    }
    marks_written();
    index_->items_changed();
    write_error_ = 0;
    if (outcomes)
        *outcomes = std::move(results);
    return true;
}

std::optional<std::vector<document_outcome>>
item_store::store_documents(std::vector<feed_document> batch, std::int64_t now) {
    std::lock_guard guard(lock_);
    queued_.push_back(std::move(batch));
    // Earlier batches first: a document they hold is older than this batch's.
    while (queued_.size() > 1) {
        if (!write_batch(queued_.front(), now, nullptr))
            return std::nullopt;
        queued_.erase(queued_.begin());
    }
    std::vector<document_outcome> outcomes;
    if (!write_batch(queued_.front(), now, &outcomes))
        return std::nullopt;
    queued_.clear();
    ++unmirrored_;
    return outcomes;
}

bool item_store::adopt_feed(const feed_document& document, const prior_marks& marks,
                            std::int64_t now) {
    std::lock_guard guard(lock_);
    if (feed_id(document.feed))
        return false;
    transaction change(*db_);
    if (!change.began())
        return false;
    step_failed_ = false;
    forget_marks_file();
    const auto [feed, added] = ensure_feed(document.feed);
    document_outcome ignored;
    store_one(feed, added, document, now, ignored);
    const std::unordered_set<std::uint64_t> read(marks.read.begin(), marks.read.end());
    const std::unordered_set<std::uint64_t> fresh(marks.fresh.begin(), marks.fresh.end());
    statement set(*db_, "UPDATE items SET read = ?3, fresh = ?4 WHERE feed = ?1 AND key = ?2");
    statement keys(*db_, "SELECT key FROM items WHERE feed = ?");
    keys.bind(1, feed);
    std::vector<std::uint64_t> held;
    while (keys.step())
        held.push_back(as_key(keys.integer(0)));
    for (const std::uint64_t key : held) {
        set.reset();
        set.bind(1, feed).bind(2, as_column(key));
        set.bind(3, std::int64_t{read.count(key) > 0}).bind(4, std::int64_t{fresh.count(key) > 0});
        run(set);
    }
    statement remember(*db_, "INSERT OR REPLACE INTO dropped (feed, key, read) VALUES (?, ?, ?)");
    const std::unordered_set<std::uint64_t> held_set(held.begin(), held.end());
    const std::unordered_set<std::uint64_t> remembered_read(marks.remembered_read.begin(),
                                                            marks.remembered_read.end());
    for (const std::uint64_t key : marks.remembered) {
        if (held_set.count(key))
            continue;
        remember.reset();
        remember.bind(1, feed).bind(2, as_column(key));
        remember.bind(3, std::int64_t{remembered_read.count(key) > 0});
        run(remember);
    }
    if (step_failed_ || change.commit() != SQLITE_OK)
        return false;
    marks_written();
    index_->items_changed();
    return true;
}

std::vector<stored_item> item_store::feed_items(const std::string& feed) const {
    return reading([&](const database& db) {
        std::vector<stored_item> items;
        const auto id = feed_id_in(db, feed);
        if (!id)
            return items;
        statement rows(db, std::string("SELECT ") + item_columns +
                               " FROM items WHERE feed = ? ORDER BY in_document DESC, "
                               "CASE WHEN in_document THEN 0 ELSE -last_seen END, position");
        rows.bind(1, *id);
        while (rows.step())
            items.push_back(read_row(rows));
        return items;
    });
}

std::optional<stored_item> item_store::item(const std::string& feed, std::uint64_t key) const {
    return reading([&](const database& db) -> std::optional<stored_item> {
        statement row(db, std::string("SELECT ") + item_columns +
                              " FROM items WHERE feed = (SELECT id FROM feeds WHERE name = ?) "
                              "AND key = ?");
        row.bind(1, feed).bind(2, as_column(key));
        if (!row.step())
            return std::nullopt;
        return read_row(row);
    });
}

std::vector<feed_item> item_store::items_of(const std::vector<item_candidate>& candidates) const {
    return reading([&](const database& db) {
        std::vector<feed_item> items;
        statement row(db, std::string("SELECT ") + item_columns +
                              " FROM items WHERE feed = ? AND key = ?");
        std::unordered_map<std::string, std::optional<std::int64_t>> ids;
        for (const item_candidate& candidate : candidates) {
            auto id = ids.find(candidate.feed);
            if (id == ids.end())
                id = ids.emplace(candidate.feed, feed_id_in(db, candidate.feed)).first;
            if (!id->second)
                continue;
            row.reset();
            row.bind(1, *id->second).bind(2, as_column(candidate.key));
            if (row.step())
                items.push_back({candidate.feed, read_row(row)});
        }
        row.reset();
        return items;
    });
}

std::vector<std::string> item_store::feed_names() const {
    return reading([](const database& db) {
        std::vector<std::string> names;
        statement rows(db, "SELECT name FROM feeds");
        while (rows.step())
            names.push_back(rows.text(0));
        return names;
    });
}

bool item_store::knows(const std::string& feed) const {
    return reading([&](const database& db) { return feed_id_in(db, feed).has_value(); });
}

std::optional<item_counts> item_store::count(const std::string& feed) const {
    return reading([&](const database& db) -> std::optional<item_counts> {
        const auto id = feed_id_in(db, feed);
        if (!id)
            return std::nullopt;
        statement count(db,
                        "SELECT count(*), coalesce(sum(read = 0), 0) FROM items WHERE feed = ?");
        count.bind(1, *id);
        if (!count.step())
            return item_counts{};
        return item_counts{static_cast<int>(count.integer(0)), static_cast<int>(count.integer(1))};
    });
}

item_counts item_store::kept_count(const std::string& feed) const {
    return reading([&](const database& db) {
        statement count(db, "SELECT count(*), coalesce(sum(read = 0), 0) FROM items WHERE feed = "
                            "(SELECT id FROM feeds WHERE name = ?) AND in_document = 0");
        count.bind(1, feed);
        if (!count.step())
            return item_counts{};
        return item_counts{static_cast<int>(count.integer(0)), static_cast<int>(count.integer(1))};
    });
}

void item_store::for_each_mark(
    const std::function<void(const std::string& feed, std::uint64_t key, bool read)>& visit) const {
    // Read at every start: the feeds' names once each rather than joined to every item.
    struct feed_marks {
        std::string name;
        std::vector<std::pair<std::uint64_t, bool>> items;
    };
    const auto marks = reading([](const database& db) {
        std::unordered_map<std::int64_t, feed_marks> found;
        statement names(db, "SELECT id, name FROM feeds");
        while (names.step())
            found[names.integer(0)].name = names.text(1);
        statement rows(db, "SELECT feed, key, read FROM items WHERE in_document = 1");
        feed_marks* last = nullptr;
        std::int64_t last_id = 0;
        while (rows.step()) {
            const std::int64_t id = rows.integer(0);
            if (!last || id != last_id) {
                const auto feed = found.find(id);
                if (feed == found.end())
                    continue;
                last = &feed->second;
                last_id = id;
            }
            last->items.emplace_back(as_key(rows.integer(1)), rows.integer(2) != 0);
        }
        return found;
    });
    for (const auto& [id, feed] : marks)
        for (const auto& [key, read] : feed.items)
            visit(feed.name, key, read);
}

std::unordered_map<std::string, item_counts> item_store::counts() const {
    return reading([](const database& db) {
        std::unordered_map<std::string, item_counts> result;
        statement rows(db, "SELECT feeds.name, count(items.key), coalesce(sum(items.read = 0), 0) "
                           "FROM feeds LEFT JOIN items ON items.feed = feeds.id GROUP BY feeds.id");
        while (rows.step())
            result[rows.text(0)] = {static_cast<int>(rows.integer(1)),
                                    static_cast<int>(rows.integer(2))};
        return result;
    });
}

bool item_store::run_change(const std::function<bool()>& change, bool marks) {
    transaction writing(*db_);
    if (!writing.began()) {
        write_error_ = db_->error_code();
        return false;
    }
    step_failed_ = false;
    if (marks)
        forget_marks_file();
    const bool changed = change();
    if (step_failed_) {
        write_error_ = db_->error_code();
        return false;
    }
    if (const int result = writing.commit(); result != SQLITE_OK) {
        write_error_ = result;
        return false;
    }
    if (marks)
        marks_written();
    if (changed)
        index_->items_changed();
    return changed;
}

void item_store::forget_marks_file() {
    if (!marks_file_known_)
        return;
    statement forget(*db_, "DELETE FROM marks_file");
    run(forget);
}

void item_store::marks_written() {
    marks_file_known_ = false;
    ++marks_version_;
}

std::optional<std::uint64_t> item_store::marks_version() const {
    std::lock_guard guard(lock_);
    if (unmirrored_ > 0)
        return std::nullopt;
    return marks_version_;
}

void item_store::marks_mirrored() {
    std::lock_guard guard(lock_);
    if (unmirrored_ > 0)
        --unmirrored_;
}

void item_store::marks_file_saved(const std::string& file, std::uint64_t version) {
    std::lock_guard guard(lock_);
    if (!on_disk() || unmirrored_ > 0 || version != marks_version_)
        return;
    const std::optional<std::string> stamp = file_stamp(file);
    if (!stamp)
        return;
    // From now on a change to the marks removes the row, whether or not its write works.
    marks_file_known_ = true;
    // Lost in a power cut, the row only makes the next start read the marks back: its
    // commit need not wait for the disk.
    db_->exec("PRAGMA synchronous = NORMAL");
    run_change(
        [&] {
            statement remember(*db_, "INSERT OR REPLACE INTO marks_file (id, stamp) VALUES (1, ?)");
            remember.bind(1, *stamp);
            run(remember);
            return true;
        },
        false);
    db_->exec("PRAGMA synchronous = FULL");
}

bool item_store::in_step_with(const std::string& file) const {
    std::lock_guard guard(lock_);
    if (!marks_file_known_ || unmirrored_ > 0)
        return false;
    const std::optional<std::string> stamp = file_stamp(file);
    if (!stamp)
        return false;
    statement row(*db_, "SELECT stamp FROM marks_file");
    return row.step() && row.text_view(0) == *stamp;
}

std::unordered_set<std::string> item_store::known_feeds() const {
    // Asked at start, before anything else reads or writes: a run that reads nothing else
    // opens no reading connection for it.
    std::lock_guard guard(lock_);
    std::unordered_set<std::string> names;
    statement rows(*db_, "SELECT name FROM feeds");
    while (rows.step())
        names.insert(rows.text(0));
    return names;
}

bool item_store::set_read(const std::string& feed, std::uint64_t key, bool read) {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id)
        return false;
    return run_change(
        [&] {
            statement set(*db_,
                          "UPDATE items SET read = ?3 WHERE feed = ?1 AND key = ?2 AND read != ?3");
            set.bind(1, *id).bind(2, as_column(key)).bind(3, std::int64_t{read});
            run(set);
            return sqlite3_changes(db_->get()) > 0;
        },
        true);
}

bool item_store::set_starred(const std::string& feed, std::uint64_t key, bool starred) {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id)
        return false;
    return run_change(
        [&] {
            statement set(
                *db_,
                "UPDATE items SET starred = ?3 WHERE feed = ?1 AND key = ?2 AND starred != ?3");
            set.bind(1, *id).bind(2, as_column(key)).bind(3, std::int64_t{starred});
            run(set);
            return sqlite3_changes(db_->get()) > 0;
        },
        false);
}

int item_store::set_starred_items(const std::string& feed, const std::vector<std::uint64_t>& keys,
                                  bool starred) {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id || keys.empty())
        return 0;
    int changed = 0;
    const bool written = run_change(
        [&] {
            statement set(
                *db_,
                "UPDATE items SET starred = ?3 WHERE feed = ?1 AND key = ?2 AND starred != ?3");
            for (const std::uint64_t key : keys) {
                set.reset();
                set.bind(1, *id).bind(2, as_column(key)).bind(3, std::int64_t{starred});
                run(set);
                changed += sqlite3_changes(db_->get());
            }
            return changed > 0;
        },
        false);
    return written ? changed : 0;
}

bool item_store::starred(const std::string& feed, std::uint64_t key) const {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id)
        return false;
    statement row(*db_, "SELECT starred FROM items WHERE feed = ? AND key = ?");
    row.bind(1, *id).bind(2, as_column(key));
    return row.step() && row.integer(0) != 0;
}

std::vector<starred_item> item_store::starred_items() const {
    std::lock_guard guard(lock_);
    std::vector<starred_item> items;
    // The feed's name after the item's columns.
    statement rows(*db_, std::string("SELECT ") + item_columns +
                             ", (SELECT name FROM feeds WHERE feeds.id = items.feed) FROM items "
                             "WHERE starred = 1 ORDER BY seen_last DESC, feed, position");
    while (rows.step()) {
        starred_item starred;
        starred.item = read_row(rows);
        starred.feed = rows.text(16);
        items.push_back(std::move(starred));
    }
    return items;
}

item_counts item_store::starred_count() const {
    std::lock_guard guard(lock_);
    statement count(*db_,
                    "SELECT count(*), coalesce(sum(read = 0), 0) FROM items WHERE starred = 1");
    if (!count.step())
        return {};
    return {static_cast<int>(count.integer(0)), static_cast<int>(count.integer(1))};
}

int item_store::mark_feed_read(const std::string& feed) {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id)
        return 0;
    int marked = 0;
    run_change(
        [&] {
            statement set(*db_, "UPDATE items SET read = 1 WHERE feed = ? AND read = 0");
            set.bind(1, *id);
            run(set);
            marked = sqlite3_changes(db_->get());
            return marked > 0;
        },
        true);
    return marked;
}

int item_store::mark_all_read() {
    std::lock_guard guard(lock_);
    int marked = 0;
    run_change(
        [&] {
            statement set(*db_, "UPDATE items SET read = 1 WHERE read = 0");
            run(set);
            marked = sqlite3_changes(db_->get());
            return marked > 0;
        },
        true);
    return marked;
}

bool item_store::forget_feed(const std::string& feed) {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id)
        return false;
    return run_change(
        [&] {
            statement forget(*db_, "DELETE FROM feeds WHERE id = ?");
            forget.bind(1, *id);
            run(forget);
            return true;
        },
        true);
}

bool item_store::rename_feed(const std::string& from, const std::string& to) {
    std::lock_guard guard(lock_);
    const auto id = feed_id(from);
    if (!id || feed_id(to))
        return false;
    return run_change(
        [&] {
            statement rename(*db_, "UPDATE feeds SET name = ? WHERE id = ?");
            rename.bind(1, to).bind(2, *id);
            run(rename);
            return true;
        },
        true);
}

std::string departed_name(const std::string& feed, std::int64_t now) {
    // A slash is in no file name, and so in no identity.
    return "departed/" + feed + "/" + std::to_string(now);
}

bool is_departed(std::string_view feed) {
    return feed.starts_with("departed/");
}

int item_store::set_starred_apart(const std::string& feed, const std::string& departed) {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id)
        return 0;
    int moved = 0;
    const bool written = run_change(
        [&] {
            const std::int64_t to = ensure_feed(departed).first;
            statement move(*db_, "UPDATE items SET feed = ?2, in_document = 0, fresh = 0 "
                                 "WHERE feed = ?1 AND starred = 1");
            move.bind(1, *id).bind(2, to);
            run(move);
            moved = sqlite3_changes(db_->get());
            return moved > 0;
        },
        true);
    return written ? moved : 0;
}

int item_store::starred_count(const std::string& feed) const {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id)
        return 0;
    statement count(*db_, "SELECT count(*) FROM items WHERE feed = ? AND starred = 1");
    count.bind(1, *id);
    return count.step() ? static_cast<int>(count.integer(0)) : 0;
}

} // namespace orvik::items

namespace orvik::items {

found_candidates item_store::find_items(std::string_view text,
                                        const search_options& options) const {
    const parsed_query query = parse_query(text);
    found_candidates found;
    found.problem = query.problem;
    if (query.problem != query_problem::none)
        return found;
    if (!index_->ready_for_search()) {
        found.index_unusable = true;
        return found;
    }
    found = reading([&](const database& db) { return find_in_index(db, query, options); });
    if (found.index_unusable)
        index_->found_damaged();
    return found;
}

item_counts item_store::match_count(std::string_view text, const search_options& options) const {
    const parsed_query query = parse_query(text);
    if (query.problem != query_problem::none || !index_->ready_for_search())
        return {};
    const index_count count =
        reading([&](const database& db) { return count_in_index(db, query, options); });
    if (count.index_unusable)
        index_->found_damaged();
    return {static_cast<int>(count.total), static_cast<int>(count.unread)};
}

bool item_store::check_search_index() {
    return index_->check();
}

bool item_store::rebuilding_index() const {
    return index_->rebuilding();
}

void item_store::wait_for_index() const {
    index_->wait();
}

std::string item_store::take_index_notice() const {
    return index_->take_notice();
}

int item_store::forget_unstarred_departed(const std::string& departed) {
    if (!is_departed(departed))
        return 0;
    std::lock_guard guard(lock_);
    const auto id = feed_id(departed);
    if (!id)
        return 0;
    int gone = 0;
    const bool written = run_change(
        [&] {
            statement drop(*db_, "DELETE FROM items WHERE feed = ? AND starred = 0");
            drop.bind(1, *id);
            run(drop);
            gone = sqlite3_changes(db_->get());
            statement empty(*db_, "DELETE FROM feeds WHERE id = ?1 AND NOT EXISTS "
                                  "(SELECT 1 FROM items WHERE feed = ?1)");
            empty.bind(1, *id);
            run(empty);
            return gone > 0;
        },
        true);
    return written ? gone : 0;
}

} // namespace orvik::items
