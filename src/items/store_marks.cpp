#include "items/store_marks.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace orvik::items {

void store_marks::set_read(const std::string& feed, std::uint64_t key, bool read) {
    store_.set_read(feed, key, read);
}

void store_marks::mark_feed_read(const std::string& feed) {
    store_.mark_feed_read(feed);
}

void store_marks::mark_all_read() {
    store_.mark_all_read();
}

void store_marks::forget_feed(const std::string& feed) {
    store_.forget_feed(feed);
}

unread_count store_marks::kept_count(const std::string& feed) const {
    const item_counts kept = store_.kept_count(feed);
    return {kept.total, kept.unread};
}

item_mark store_marks::kept_mark(const std::string& feed, std::uint64_t key) const {
    const std::optional<stored_item> item = store_.item(feed, key);
    if (!item)
        return item_mark::unknown;
    if (item->read)
        return item_mark::read;
    return item->fresh ? item_mark::fresh : item_mark::unread;
}

std::optional<std::uint64_t> store_marks::marks_version() const {
    return store_.marks_version();
}

void store_marks::marks_saved(const std::string& file, std::uint64_t version) {
    store_.marks_file_saved(file, version);
}

void take_back_marks_if_needed(item_store& store, read_state& marks, std::int32_t today) {
    const bool whole = marks.file_report().how == file_reading::whole;
    if (whole && !marks.modified() && store.in_step_with(marks.path()))
        return;
    const std::optional<std::uint64_t> version = store.marks_version();
    take_back_marks(store, marks, today);
    // Nothing differed: the file holds what the store does.
    if (whole && version && !marks.modified())
        store.marks_file_saved(marks.path(), *version);
}

void take_back_marks(const item_store& store, read_state& marks, std::int32_t today) {
    std::unordered_map<std::string, std::vector<std::pair<std::uint64_t, bool>>> by_feed;
    store.for_each_mark([&](const std::string& feed, std::uint64_t key, bool read) {
        by_feed[feed].emplace_back(key, read);
    });
    for (const auto& [feed, items] : by_feed) {
        if (!marks.knows(feed)) {
            std::vector<std::uint64_t> keys;
            keys.reserve(items.size());
            for (const auto& [key, read] : items)
                keys.push_back(key);
            marks.adopt_document(feed, keys, today);
        }
        for (const auto& [key, read] : items)
            marks.set_read(feed, key, read);
    }
}

} // namespace orvik::items
