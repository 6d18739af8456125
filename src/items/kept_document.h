#pragma once
// What the store keeps of a feed's document, and taking stored documents into the store.

#include "content/channel.h"
#include "feeds/feed_paths.h"
#include "items/item_store.h"
#include "platform/tree_view.h"
#include "reading/read_state.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace orvik::items {

// The parsed document's items as the store keeps them: texts in windows-1251 (characters it
// lacks as references), links and identities as written.
feed_document kept_document(std::string feed, const channel_t& parsed);

// Appends to a parsed document of the feed the items the store keeps of it that the
// document does not hold, those that left last first. With any appended, every text of the
// channel is in windows-1251 first (its encoding says so); without, it is left as parsed.
// Returns how many were appended. `statuses`, when given, receives how each of the feed's
// items stands in the store, the document's and the kept ones, by identity key.
struct item_status {
    bool read = false;
    bool fresh = false;
    bool starred = false;
};
std::size_t add_kept_items(channel_t& parsed, const item_store& store, const std::string& feed,
                           std::unordered_map<std::uint64_t, item_status>* statuses = nullptr);

// A feed's items, the one way to them for what shows, counts or searches them: its stored
// document's own in document order, then the kept ones (add_kept_items). Only the kept ones
// when the document cannot be read.
channel_t feed_channel(const item_store& store, const std::string& feed,
                       const std::string& document_path);

// Takes into the store every feed of the tree that it does not know yet, from the feed's
// stored document and what `marks` (the read marks kept before the store) say of its items:
// nothing is new, every read mark stays. `progress(done, total)` follows each feed that had
// to be taken in. Returns how many were.
int take_in_stored_documents(item_store& store, const platform::tree_view& tree,
                             const feed_paths& paths, const read_state& marks, std::int64_t now,
                             const std::function<void(int done, int total)>& progress = {});

} // namespace orvik::items
