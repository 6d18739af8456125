#include "items/search_index.h"

#include "content/texts.h"

#include <sqlite3.h>

#include <chrono>

namespace orvik::items {

namespace {

// Items taken in at a time: the writer lock is held meanwhile (about 2 µs an item).
constexpr std::size_t rows_a_step = 20000;
// A search takes in at most this many items before it runs (about half a second).
constexpr std::size_t rows_before_search = 200000;
// The thread starts once the writes have paused this long: during a refresh it would
// contend with the batches for the file.
constexpr std::chrono::milliseconds quiet{250};
// Pages of the index's segments merged at a time, the writer lock held (a few ms).
constexpr int pages_a_merge = 200;

// The noted words leave the index (a row's first note has what the index holds of it), and
// the noted rows there are now come in with their words now. Rows deleted at the top are
// given again to the next items: the mark comes down to the last row there is, so that
// those items are taken in as new ones.
constexpr const char* apply_notes = R"sql(
INSERT INTO item_index (item_index, rowid, title, description, author, category)
    SELECT 'delete', row, title, description, author, category FROM item_index_pending AS p
    WHERE removed = 1 AND seq = (SELECT min(seq) FROM item_index_pending WHERE row = p.row);
INSERT INTO item_index (rowid, title, description, author, category)
    SELECT id, title, description, author, category FROM item_words
    WHERE id IN (SELECT row FROM item_index_pending);
DELETE FROM item_index_pending;
UPDATE item_index_mark SET mark = min(mark, (SELECT coalesce(max(rowid), 0) FROM items));
)sql";

// How many notes the index has yet to take in, and how many items.
std::pair<std::size_t, std::size_t> behind(const database& db) {
    statement count(db, "SELECT (SELECT count(*) FROM item_index_pending), (SELECT count(*) "
                        "FROM items WHERE rowid > (SELECT mark FROM item_index_mark))");
    if (!count.step())
        return {0, 0};
    return {static_cast<std::size_t>(count.integer(0)), static_cast<std::size_t>(count.integer(1))};
}

// While it lives, the writer's commits do not wait for the disk. For the index's own steps:
// one lost in a crash is taken again from the notes and the mark, which the items' own
// commits keep, and a merge lost is merged again. The log keeps the file whole.
class not_waiting_for_disk {
public:
    explicit not_waiting_for_disk(database& db) : db_(db) {
        db_.exec("PRAGMA synchronous = NORMAL");
    }
    ~not_waiting_for_disk() { db_.exec("PRAGMA synchronous = FULL"); }
    not_waiting_for_disk(const not_waiting_for_disk&) = delete;
    not_waiting_for_disk& operator=(const not_waiting_for_disk&) = delete;

private:
    database& db_;
};

} // namespace

search_index::search_index(database& writer, std::mutex& writer_lock)
    : db_(writer), writer_lock_(writer_lock) {
    work_ = true; // what an earlier run left
    thread_ = std::thread([this] { run(); });
}

search_index::~search_index() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
        // The step under way rolls back: what it was taking in is taken in by the next run,
        // rather than holding up the program's end.
        if (stepping_)
            sqlite3_interrupt(db_.get());
    }
    wake_.notify_all();
    thread_.join();
}

void search_index::items_changed() {
    {
        std::lock_guard guard(lock_);
        work_ = true;
    }
    wake_.notify_all();
}

void search_index::found_damaged() {
    if (rebuild_wanted_.exchange(true))
        return;
    notice_pending_ = true;
    items_changed();
}

void search_index::run() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [&] { return work_ || stop_; });
        // Busy from the first change on: a wait() during the quiet pause waits for the work.
        busy_ = true;
        do
            work_ = false;
        while (wake_.wait_for(guard, quiet, [&] { return work_ || stop_; }) && !stop_);
        if (stop_) {
            busy_ = false;
            idle_.notify_all();
            return;
        }
        stepping_ = true;
        guard.unlock();
        if (rebuild_wanted_) {
            rebuilding_ = true;
            rebuild_wanted_ = false;
            rebuild();
            rebuilding_ = false;
        }
        bool more = true;
        while (more) {
            {
                std::lock_guard writing(writer_lock_);
                more = catch_up(rows_a_step);
            }
            std::lock_guard stopping(lock_);
            if (stop_)
                more = false;
        }
        more = true;
        while (more) {
            {
                std::lock_guard writing(writer_lock_);
                more = merge_step();
            }
            std::lock_guard stopping(lock_);
            if (stop_)
                more = false;
        }
        guard.lock();
        stepping_ = false;
        busy_ = false;
        idle_.notify_all();
    }
}

bool search_index::catch_up(std::size_t rows) {
    const auto [notes, items] = behind(db_);
    if (notes == 0 && items == 0)
        return false;
    const not_waiting_for_disk relaxed(db_);
    transaction change(db_);
    if (!change.began() || (notes > 0 && db_.exec(apply_notes) != SQLITE_OK))
        return false;
    statement bound(db_, "SELECT max(rowid), count(*) FROM (SELECT rowid FROM items WHERE rowid > "
                         "(SELECT mark FROM item_index_mark) ORDER BY rowid LIMIT ?)");
    bound.bind(1, static_cast<std::int64_t>(rows));
    if (!bound.step())
        return false;
    const std::int64_t last = bound.integer(0);
    const auto taken = static_cast<std::size_t>(bound.integer(1));
    bound = statement();
    if (taken > 0) {
        statement add(db_, "INSERT INTO item_index (rowid, title, description, author, category) "
                           "SELECT id, title, description, author, category FROM item_words "
                           "WHERE id > (SELECT mark FROM item_index_mark) AND id <= ?");
        add.bind(1, last);
        add.step();
        statement mark(db_, "UPDATE item_index_mark SET mark = ?");
        mark.bind(1, last);
        mark.step();
        if (add.failed() || mark.failed())
            return false;
    }
    return change.commit() == SQLITE_OK && taken == rows;
}

bool search_index::merge_step() {
    const not_waiting_for_disk relaxed(db_);
    const auto before = sqlite3_total_changes64(db_.get());
    statement merge(db_, "INSERT INTO item_index (item_index, rank) VALUES ('merge', ?)");
    merge.bind(1, static_cast<std::int64_t>(pages_a_merge));
    merge.step();
    // Fewer than two rows written: nothing was left to merge.
    return !merge.failed() && sqlite3_total_changes64(db_.get()) - before >= 2;
}

void search_index::rebuild() {
    std::lock_guard writing(writer_lock_);
    transaction change(db_);
    if (change.began() &&
        db_.exec("INSERT INTO item_index (item_index) VALUES ('rebuild'); DELETE FROM "
                 "item_index_pending; UPDATE item_index_mark SET mark = (SELECT "
                 "coalesce(max(rowid), 0) FROM items)") == SQLITE_OK)
        change.commit();
}

bool search_index::ready_for_search() {
    if (rebuilding())
        return false;
    std::lock_guard writing(writer_lock_);
    const auto [notes, items] = behind(db_);
    if (notes + items > rows_before_search) {
        items_changed();
        return false;
    }
    while (catch_up(rows_before_search)) {
    }
    return true;
}

bool search_index::check() {
    wait();
    if (rebuilding())
        return false;
    bool sound = false;
    {
        std::lock_guard writing(writer_lock_);
        while (catch_up(rows_a_step)) {
        }
        // The index's own check looks inside it alone: the rows it holds are compared with
        // the items here.
        statement strays(db_, "SELECT (SELECT count(*) FROM item_index_docsize) != (SELECT "
                              "count(*) FROM items) OR EXISTS (SELECT 1 FROM item_index_docsize "
                              "WHERE id NOT IN (SELECT rowid FROM items))");
        sound = db_.exec("INSERT INTO item_index (item_index) VALUES ('integrity-check')") ==
                    SQLITE_OK &&
                strays.step() && strays.integer(0) == 0;
    }
    if (!sound)
        found_damaged();
    return sound;
}

void search_index::wait() {
    std::unique_lock guard(lock_);
    idle_.wait(guard, [&] { return stop_ || (!work_ && !busy_); });
}

std::string search_index::take_notice() {
    if (!notice_pending_.exchange(false))
        return {};
    return tr_text("items", "Указатель поиска в хранилище новостей был повреждён и строится "
                            "заново из сохранённых новостей; пока он строится, поиск идёт без "
                            "него, медленнее.");
}

} // namespace orvik::items
