#pragma once
// The read marks kept for good in the item store: the read marks' partner (kept_marks) over
// an item_store, and the marks taken back from it at start.

#include "items/item_store.h"
#include "reading/read_state.h"

namespace orvik::items {

class store_marks final : public kept_marks {
public:
    explicit store_marks(item_store& store) : store_(store) {}

    void set_read(const std::string& feed, std::uint64_t key, bool read) override;
    void mark_feed_read(const std::string& feed) override;
    void mark_all_read() override;
    void forget_feed(const std::string& feed) override;
    unread_count kept_count(const std::string& feed) const override;
    item_mark kept_mark(const std::string& feed, std::uint64_t key) const override;
    std::optional<std::uint64_t> marks_version() const override;
    void marks_saved(const std::string& file, std::uint64_t version) override;

private:
    item_store& store_;
};

// Gives `marks` the read state the store holds for the items of each feed's document (and
// the documents' items of feeds `marks` does not know, seen `today`): the store has every
// mark the moment it was made, read.dat only what its last save took. Call before
// marks.keep_marks_in.
void take_back_marks(const item_store& store, read_state& marks, std::int32_t today);

// The same, unless the store is in step with the read marks file `marks` was loaded from:
// then their marks are the same already. Remembers the file once they are.
void take_back_marks_if_needed(item_store& store, read_state& marks, std::int32_t today);

} // namespace orvik::items
