#pragma once
// Matching the server's articles with the items of the list's feeds: by the article id the
// item store keeps beside an item matched before, else by link, else by title and date, in
// the feeds' stored documents, read once each and only when needed.

#include "content/date_time.h"
#include "items/item_store.h"
#include "reading/read_state.h"
#include "sync/sync.h"
#include "sync/sync_files.h"
#include "sync/ttrss_client.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvik::sync {

// A local document's items by what the server can match them on.
struct item_index {
    std::unordered_map<std::string, std::uint64_t> by_link;
    std::map<std::pair<std::string, std::int64_t>, std::uint64_t> by_title_date;
    std::optional<std::int64_t> oldest; // the oldest date of its items (seconds since 1970)
};

// The items of the document at `path`; none when it cannot be read.
item_index index_document(const std::string& path);
// The moment as the key of title-and-date matching: seconds since 1970.
std::int64_t seconds_key(date_time local);

// Where a matched article stands in the read marks.
struct local_item {
    const std::string* feed;
    std::uint64_t key;
};

// The list's feeds and the server's, and their items and articles, as matched so far.
class matcher {
public:
    // With `store`, articles are matched by the ids kept there first, and the ids of new
    // matches are kept there (save_ids).
    matcher(const std::vector<local_feed>& feeds, items::item_store* store = nullptr)
        : feeds_(feeds), store_(store) {
        for (size_t i = 0; i < feeds.size(); ++i) {
            by_address_.emplace(comparable_address(feeds[i].address), i);
            by_key_.emplace(feeds[i].reading_key, i);
        }
    }

    // The server's feed ids matched with the list's feeds.
    void learn_feeds(const std::vector<server_feed>& server_feeds) {
        for (const server_feed& feed : server_feeds) {
            const auto found = by_address_.find(comparable_address(feed.address));
            if (found != by_address_.end())
                local_of_server_[feed.id] = found->second;
        }
    }
    // From the articles already seen: a feed's matched articles show which local feed it is.
    void learn_feeds(const server_state& state) {
        if (!local_of_server_.empty())
            return;
        std::set<std::int64_t> unsure; // a server feed with agreed articles matched nowhere
        for (const auto& [id, each] : state.articles) {
            if (each.agreed < 0 || local_of_server_.contains(each.feed))
                continue;
            if (const auto found = by_key_.find(each.local_feed); found != by_key_.end())
                local_of_server_[each.feed] = found->second;
            else
                unsure.insert(each.feed);
        }
        // A few of the newest articles per remaining server feed, those the documents most
        // likely hold: a feed none of them matches is left unmatched rather than tried
        // against every feed article by article.
        std::map<std::int64_t, int> tried;
        for (auto row = state.articles.rbegin(); row != state.articles.rend(); ++row) {
            const article& each = row->second;
            if (each.link.empty() || !unsure.contains(each.feed) || tried[each.feed] >= 5 ||
                local_of_server_.contains(each.feed))
                continue;
            ++tried[each.feed];
            for (size_t i = 0; i < feeds_.size(); ++i)
                if (index(i).by_link.contains(each.link)) {
                    local_of_server_[each.feed] = i;
                    break;
                }
        }
    }

    // The local feed of a server feed, if matched.
    const local_feed* feed_of(std::int64_t server_feed) const {
        const auto found = local_of_server_.find(server_feed);
        return found == local_of_server_.end() ? nullptr : &feeds_[found->second];
    }

    // The article's item: the one the store keeps its id beside, else the one it was matched
    // with before while that is still the feed's, else found in the feed's document (and
    // kept for the next time).
    std::optional<local_item> find(std::int64_t id, article& each) {
        const auto feed = local_of_server_.find(each.feed);
        if (feed == local_of_server_.end())
            return std::nullopt;
        const std::string* name = &feeds_[feed->second].reading_key;
        if (store_) {
            const auto& kept = kept_ids(feed->second);
            if (const auto found = kept.find(id); found != kept.end()) {
                each.local_feed = *name;
                each.item = found->second;
                return local_item{name, found->second};
            }
        }
        if (!each.local_feed.empty() && each.local_feed == *name) {
            note_id(feed->second, each.item, id);
            return local_item{name, each.item};
        }
        const item_index& items = index(feed->second);
        std::optional<std::uint64_t> key;
        if (!each.link.empty())
            if (const auto found = items.by_link.find(each.link); found != items.by_link.end())
                key = found->second;
        if (!key) {
            const std::int64_t when =
                seconds_key(local_date_time(std::chrono::system_clock::from_time_t(each.updated)));
            if (const auto found = items.by_title_date.find({each.title, when});
                found != items.by_title_date.end())
                key = found->second;
        }
        if (!key)
            return std::nullopt;
        each.local_feed = *name;
        each.item = *key;
        note_id(feed->second, *key, id);
        return local_item{name, *key};
    }

    // The oldest date of the items of the document of a server feed's local feed.
    std::optional<std::int64_t> oldest_date(std::int64_t server_feed) {
        const auto found = local_of_server_.find(server_feed);
        return found == local_of_server_.end() ? std::nullopt : index(found->second).oldest;
    }
    // An item the store now keeps the article's id beside.
    void learn_id(std::int64_t server_feed, std::uint64_t key, std::int64_t id) {
        if (const auto found = local_of_server_.find(server_feed);
            found != local_of_server_.end() && store_)
            ids_[found->second][id] = key;
    }

    // Keeps the ids of this sync's new matches in the store.
    void save_ids() {
        if (!store_)
            return;
        for (auto& [feed, ids] : new_ids_) {
            store_->set_server_ids(feeds_[feed].reading_key, ids);
            for (const auto& [key, id] : ids)
                ids_[feed][id] = key;
        }
        new_ids_.clear();
    }

private:
    const std::unordered_map<std::int64_t, std::uint64_t>& kept_ids(size_t feed) {
        auto found = ids_.find(feed);
        if (found == ids_.end())
            found = ids_.emplace(feed, store_->server_ids(feeds_[feed].reading_key)).first;
        return found->second;
    }
    void note_id(size_t feed, std::uint64_t key, std::int64_t id) {
        if (store_)
            new_ids_[feed].emplace_back(key, id);
    }

    const item_index& index(size_t feed) {
        auto found = indexes_.find(feed);
        if (found == indexes_.end())
            found = indexes_.emplace(feed, index_document(feeds_[feed].document_path)).first;
        return found->second;
    }

    const std::vector<local_feed>& feeds_;
    std::unordered_map<std::string, size_t> by_address_;
    std::unordered_map<std::string, size_t> by_key_;
    std::map<std::int64_t, size_t> local_of_server_;
    std::map<size_t, item_index> indexes_;
    items::item_store* store_;
    std::map<size_t, std::unordered_map<std::int64_t, std::uint64_t>> ids_;
    std::map<size_t, std::vector<std::pair<std::uint64_t, std::int64_t>>> new_ids_;
};

// The local mark: read, unread, or nothing when the store does not know the item.
std::optional<bool> local_read(const read_state& store, const local_item& item);

} // namespace orvik::sync
