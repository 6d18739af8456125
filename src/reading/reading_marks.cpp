#include "reading/reading_marks.h"

#include "content/ansi.h"
#include "content/texts.h"
#include "core/files.h"
#include "feeds/feed_node.h"

#include <cstdlib>
#include <vector>

namespace orvik {

namespace {

long count_of(const feed_t& record) {
    return record.count.is_set() ? std::max(0L, std::atol(record.count.value().c_str())) : 0;
}

bool is_feed_record(const feed_t* record) {
    return record && !is_folder(*record);
}

// Marks one feed read in the store and its record; the caption is left to the caller.
long mark_feed(feed_t& record, read_state& store, const feed_paths& paths, std::int32_t today) {
    const std::string key = reading_key(record);
    if (!store.knows(key))
        adopt_stored_document(store, record, paths, today);
    const long before = unread_of(store, record);
    store.mark_feed_read(key);
    record.unread = unread_of(store, record);
    return before - record.unread;
}

} // namespace

std::string reading_key(const feed_t& record) {
    return feed_identity(record);
}

bool adopt_stored_document(read_state& store, const feed_t& record, const feed_paths& paths,
                           std::int32_t today) {
    const std::string key = reading_key(record);
    return adopt_stored_document(store, key, paths.document_path(record), today);
}

bool adopt_stored_document(read_state& store, const std::string& key,
                           const std::string& document_path, std::int32_t today) {
    if (store.knows(key))
        return true;
    channel_t channel;
    channel.read_header = false;
    if (!channel.parse_file(document_path))
        return false;
    store.adopt_document(key, identity_keys(channel), today);
    return true;
}

long unread_of(const read_state& store, const feed_t& record) {
    if (const auto counted = store.count(reading_key(record)))
        return counted->unread;
    return count_of(record);
}

void show_unread_counts(platform::tree_view& tree, const read_state& store) {
    tree.for_each([&](platform::tree_node& node) {
        feed_t* record = record_of(node);
        if (is_feed_record(record))
            record->unread = unread_of(store, *record);
    });
    platform::tree_update batch(tree);
    refresh_all_counts(tree);
}

void show_unread_count(platform::tree_node& feed_node, const read_state& store) {
    feed_t* record = record_of(feed_node);
    if (!is_feed_record(record))
        return;
    record->unread = unread_of(store, *record);
    std::string caption = node_caption(*record, record->marked);
    if (caption != feed_node.text())
        feed_node.set_text(std::move(caption));
    refresh_folder_counts(feed_node);
}

long mark_node_read(platform::tree_node& node, read_state& store, const feed_paths& paths,
                    std::int32_t today) {
    feed_t* record = record_of(node);
    if (!record)
        return 0;
    if (!is_folder(*record)) {
        const long marked = mark_feed(*record, store, paths, today);
        show_unread_count(node, store);
        return marked;
    }
    long marked = 0;
    std::vector<platform::tree_node*> feeds;
    for (platform::tree_node* below = node.first_child(); below && below->is_below(&node);
         below = below->next()) {
        feed_t* child = record_of(*below);
        if (is_feed_record(child)) {
            marked += mark_feed(*child, store, paths, today);
            feeds.push_back(below);
        }
    }
    for (platform::tree_node* feed : feeds)
        show_unread_count(*feed, store);
    return marked;
}

long mark_tree_read(platform::tree_view& tree, read_state& store, const feed_paths& paths,
                    std::int32_t today) {
    long marked = 0;
    tree.for_each([&](platform::tree_node& node) {
        feed_t* record = record_of(node);
        if (is_feed_record(record) && record->unread != 0)
            marked += mark_feed(*record, store, paths, today);
    });
    platform::tree_update batch(tree);
    refresh_all_counts(tree);
    return marked;
}

platform::tree_node* next_unread_feed(const platform::tree_view& tree,
                                      const platform::tree_node* after) {
    const auto has_unread = [](const platform::tree_node& node) {
        const feed_t* record = record_of(node);
        return is_feed_record(record) && record->unread > 0;
    };
    for (platform::tree_node* node = after ? after->next() : tree.first(); node;
         node = node->next())
        if (has_unread(*node))
            return node;
    for (platform::tree_node* node = tree.first(); node && node != after; node = node->next())
        if (has_unread(*node))
            return node;
    // Only the feed it started from is left.
    return after && has_unread(*after) ? const_cast<platform::tree_node*>(after) : nullptr;
}

unread_counts_watch::unread_counts_watch(platform::tree_view& tree, const read_state& store)
    : tree_(tree), store_(store) {
    tree_.add_observer(this);
}

unread_counts_watch::~unread_counts_watch() {
    tree_.remove_observer(this);
}

bool unread_counts_watch::settle() {
    if (!stale_)
        return false;
    stale_ = false;
    show_unread_counts(tree_, store_);
    return true;
}

std::string tray_hint(long unread) {
    if (unread <= 0)
        return "Orvik RSS Aggregator";
    return tr_text("reading", "Orvik RSS Aggregator: непрочитанных ") + std::to_string(unread);
}

} // namespace orvik
