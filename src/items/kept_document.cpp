#include "items/kept_document.h"

#include "feeds/feed_node.h"
#include "reading/reading_marks.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace orvik::items {

feed_document kept_document(std::string feed, const channel_t& parsed) {
    channel_t copy;
    copy.items = parsed.items;
    copy.convert_channel(parsed.encoding, true);
    feed_document document{std::move(feed), std::move(copy.items)};
    document.keys.reserve(document.items.size());
    for (const item_t& item : document.items)
        document.keys.push_back(identity_key(item.id));
    return document;
}

std::size_t add_kept_items(channel_t& parsed, const item_store& store, const std::string& feed,
                           std::unordered_map<std::uint64_t, item_status>* statuses) {
    if (parsed.is_html)
        return 0;
    std::unordered_set<std::uint64_t> held;
    for (const item_t& item : parsed.items)
        held.insert(identity_key(item.id));
    std::vector<stored_item> kept = store.feed_items(feed);
    if (statuses)
        for (const stored_item& item : kept)
            statuses->emplace(item.key, item_status{item.read, item.fresh, item.starred});
    std::erase_if(kept, [&](const stored_item& item) { return held.count(item.key) > 0; });
    if (kept.empty())
        return 0;
    parsed.convert_channel(parsed.encoding, true);
    parsed.items.reserve(parsed.items.size() + kept.size());
    for (stored_item& item : kept)
        parsed.items.push_back(std::move(item.fields));
    return kept.size();
}

channel_t feed_channel(const item_store& store, const std::string& feed,
                       const std::string& document_path) {
    channel_t channel;
    if (!channel.parse_file(document_path))
        channel.clear();
    add_kept_items(channel, store, feed);
    return channel;
}

int take_in_stored_documents(item_store& store, const platform::tree_view& tree,
                             const feed_paths& paths, const read_state& marks, std::int64_t now,
                             const std::function<void(int done, int total)>& progress) {
    const std::unordered_set<std::string> known = store.known_feeds();
    std::vector<const feed_t*> unknown;
    tree.for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (record && !is_folder(*record) && !known.contains(reading_key(*record)))
            unknown.push_back(record);
    });
    if (unknown.empty())
        return 0;
    // Most feeds the store does not know were never downloaded: one look through the
    // documents' folder instead of a failed open for each.
    std::unordered_set<std::string> documents;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(paths.feeds_dir(), error), end;
         !error && entry != end; entry.increment(error))
        documents.insert(entry->path().filename().string());
    const bool listed = !error;
    int taken = 0;
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        const feed_t& record = *unknown[i];
        const std::string feed = reading_key(record);
        const std::string path = paths.document_path(record);
        channel_t parsed;
        if ((!listed || documents.contains(std::filesystem::path(path).filename().string())) &&
            parsed.parse_file(path) && !parsed.is_html) {
            prior_marks prior;
            for (const marked_key& each : marks.marks_of(feed)) {
                if (!each.in_document) {
                    prior.remembered.push_back(each.key);
                    if (each.read)
                        prior.remembered_read.push_back(each.key);
                    continue;
                }
                if (each.read)
                    prior.read.push_back(each.key);
                if (each.fresh)
                    prior.fresh.push_back(each.key);
            }
            // A document the marks never saw: its items were shown unread and not new.
            if (store.adopt_feed(kept_document(feed, parsed), prior, now))
                ++taken;
        }
        if (progress)
            progress(static_cast<int>(i + 1), static_cast<int>(unknown.size()));
    }
    return taken;
}

} // namespace orvik::items
