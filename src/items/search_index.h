#pragma once
// Keeps the item store's search index in step with its items. A write notes in its own
// transaction what the index must forget (the words of items changed or deleted); items are
// added to the index by their rows beyond the index's mark. Both are taken in by a thread of
// its own once the writes pause, in transactions of their own, so that a refresh pays
// almost nothing for the index; a search first takes in what is left when that is not too
// much. The index's segments are merged on that thread too, once it has taken everything
// in, so that a search taking in the last batch pays for that batch alone. A kill loses nothing:
// the notes and the mark are in the file. A damaged index is rebuilt from the items on that thread,
// and told once.

#include "items/sqlite_handles.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace orvik::items {

class search_index {
public:
    // `writer` is the store's writing connection, used only while `writer_lock` is held.
    search_index(database& writer, std::mutex& writer_lock);
    ~search_index();
    search_index(const search_index&) = delete;
    search_index& operator=(const search_index&) = delete;

    // After a write that may have changed items: the thread takes them in.
    void items_changed();
    // Brings the index up to the items for a search about to run. False while it is rebuilt
    // or too far behind (a first start with many items): the search goes without it.
    bool ready_for_search();
    // A search found the index out of step with the items: it is rebuilt on the thread.
    void found_damaged();
    // Compares the index with the items, after taking in what is left; a damaged one is
    // rebuilt. True when it was sound.
    bool check();
    bool rebuilding() const { return rebuild_wanted_ || rebuilding_; }
    // Waits until the thread has taken in every change and rebuilt the index if it was to.
    void wait();
    // Once after the index was found damaged, the words telling the user (windows-1251).
    std::string take_notice();

private:
    void run();
    // One step, in a transaction of its own, writer lock held: the notes, then at most
    // `rows` items beyond the mark. True when more items are left.
    bool catch_up(std::size_t rows);
    // Merges some of the index's segments, writer lock held. True when more are left.
    bool merge_step();
    void rebuild();

    database& db_;
    std::mutex& writer_lock_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool work_ = false;
    bool busy_ = false;     // from the first change told of until the work is done
    bool stepping_ = false; // writing: the only time an end may interrupt the connection
    bool stop_ = false;
    std::atomic<bool> rebuild_wanted_ = false;
    std::atomic<bool> rebuilding_ = false;
    std::atomic<bool> notice_pending_ = false;
    std::thread thread_;
};

} // namespace orvik::items
