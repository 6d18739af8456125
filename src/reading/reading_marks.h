#pragma once
// The read marks of a feed list shown in its tree: each feed's unread count taken from the
// store into its record and caption, the folders' sums, and the commands that mark feeds,
// folders or everything read and find the next feed with unread items. Main thread only.

#include "feeds/feed.h"
#include "feeds/feed_paths.h"
#include "platform/tree_view.h"
#include "reading/read_state.h"

#include <cstdint>
#include <string>

namespace orvik {

// The store's name for a feed: its stable identity (feed_identity).
std::string reading_key(const feed_t& record);

// A feed stored before the store knew it: its stored document becomes the feed's previous
// one, nothing of it read. True when the store knows the feed afterwards (false: there is
// no document to read).
bool adopt_stored_document(read_state& store, const feed_t& record, const feed_paths& paths,
                           std::int32_t today);
// The same for the feed of that key with its document at that path; for a worker.
bool adopt_stored_document(read_state& store, const std::string& key,
                           const std::string& document_path, std::int32_t today);

// The feed's unread count as the store has it; a feed the store does not know counts every
// item of its count unread.
long unread_of(const read_state& store, const feed_t& record);

// Every feed's unread count from the store, the folders' sums and the captions that
// changed; at start and after many changes.
void show_unread_counts(platform::tree_view& tree, const read_state& store);
// One feed's unread count from the store, its caption and those of its folders.
void show_unread_count(platform::tree_node& feed_node, const read_state& store);

// Marks read every item of the node's feed, or of every feed below a folder; returns how
// many items were unread. Captions follow.
long mark_node_read(platform::tree_node& node, read_state& store, const feed_paths& paths,
                    std::int32_t today);
// The same for every feed of the tree.
long mark_tree_read(platform::tree_view& tree, read_state& store, const feed_paths& paths,
                    std::int32_t today);
// The first feed after `after` in tree order (from the top when null, around the end back
// to the top) with unread items; null when there is none. Paused feeds count.
platform::tree_node* next_unread_feed(const platform::tree_view& tree,
                                      const platform::tree_node* after);

// Keeps the counts right while feeds come, go and move: the tree's changes mark them stale,
// and settle() (from a timer, outside the tree's own notifications) takes every feed's
// count and every folder's sums again. Watches the tree until destroyed.
class unread_counts_watch : public platform::tree_observer {
public:
    unread_counts_watch(platform::tree_view& tree, const read_state& store);
    ~unread_counts_watch() override;
    unread_counts_watch(const unread_counts_watch&) = delete;
    unread_counts_watch& operator=(const unread_counts_watch&) = delete;

    void node_inserted(platform::tree_node&) override { stale_ = true; }
    void node_removed(platform::tree_node*, size_t) override { stale_ = true; }
    void node_moved(platform::tree_node&) override { stale_ = true; }
    void tree_cleared() override { stale_ = true; }

    // True when the counts were stale and are right again.
    bool settle();

private:
    platform::tree_view& tree_;
    const read_state& store_;
    bool stale_ = false;
};

// The tray icon's tool tip (windows-1251): the program's name, and the unread total when
// there is something unread.
std::string tray_hint(long unread);

} // namespace orvik
