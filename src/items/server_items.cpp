// The item store's side of the sync: the server's article ids beside the items, and the items
// only the server still holds.

#include "items/item_store.h"
#include "items/sqlite_handles.h"
#include "reading/read_state.h"

#include <sqlite3.h>

namespace orvik::items {

std::unordered_map<std::uint64_t, item_store::item_flags>
item_store::flags(const std::string& feed) const {
    std::lock_guard guard(lock_);
    std::unordered_map<std::uint64_t, item_flags> out;
    const auto id = feed_id(feed);
    if (!id)
        return out;
    statement rows(*db_, "SELECT key, read, starred FROM items WHERE feed = ?");
    rows.bind(1, *id);
    while (rows.step())
        out.emplace(static_cast<std::uint64_t>(rows.integer(0)),
                    item_flags{rows.integer(1) != 0, rows.integer(2) != 0});
    return out;
}

std::unordered_map<std::int64_t, std::uint64_t>
item_store::server_ids(const std::string& feed) const {
    std::lock_guard guard(lock_);
    std::unordered_map<std::int64_t, std::uint64_t> ids;
    const auto id = feed_id(feed);
    if (!id)
        return ids;
    statement rows(*db_, "SELECT server_id, key FROM items WHERE feed = ? AND server_id IS "
                         "NOT NULL");
    rows.bind(1, *id);
    while (rows.step())
        ids.emplace(rows.integer(0), static_cast<std::uint64_t>(rows.integer(1)));
    return ids;
}

int item_store::set_server_ids(const std::string& feed,
                               const std::vector<std::pair<std::uint64_t, std::int64_t>>& ids) {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id || ids.empty())
        return 0;
    int changed = 0;
    const bool written = run_change(
        [&] {
            statement set(*db_, "UPDATE items SET server_id = ?3 WHERE feed = ?1 AND key = ?2 AND "
                                "server_id IS NOT ?3");
            for (const auto& [key, server_id] : ids) {
                set.reset();
                set.bind(1, *id).bind(2, static_cast<std::int64_t>(key)).bind(3, server_id);
                run(set);
                changed += sqlite3_changes(db_->get());
            }
            return changed > 0;
        },
        false);
    return written ? changed : 0;
}

int item_store::add_server_items(const std::string& feed, const std::vector<server_item>& items,
                                 std::int64_t now) {
    std::lock_guard guard(lock_);
    const auto id = feed_id(feed);
    if (!id || items.empty())
        return 0;
    int added = 0;
    const bool written = run_change(
        [&] {
            statement count(*db_, "SELECT count(*) FROM items WHERE feed = ?");
            count.bind(1, *id);
            const std::int64_t held = count.step() ? count.integer(0) : hard_cap_per_feed;
            statement dropped(*db_, "SELECT 1 FROM dropped WHERE feed = ? AND key = ?");
            statement insert(
                *db_, "INSERT OR IGNORE INTO items (feed, key, identity, title, link, "
                      "description, author, category, date, enclosure, first_seen, "
                      "last_seen, position, in_document, read, fresh, starred, server_id) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11, 0, 0, ?12, "
                      "0, ?13, ?14)");
            for (const server_item& item : items) {
                if (held + added >= hard_cap_per_feed)
                    break;
                const auto key = static_cast<std::int64_t>(identity_key(item.fields.id));
                dropped.reset();
                dropped.bind(1, *id).bind(2, key);
                if (dropped.step())
                    continue;
                insert.reset();
                insert.bind(1, *id).bind(2, key).bind(3, item.fields.id).bind(4, item.fields.title);
                insert.bind(5, item.fields.link).bind(6, item.fields.description);
                insert.bind(7, item.fields.author).bind(8, item.fields.category);
                insert.bind(9, item.fields.date).bind(10, item.fields.enclosure).bind(11, now);
                insert.bind(12, std::int64_t{item.read}).bind(13, std::int64_t{item.starred});
                insert.bind(14, item.server_id);
                run(insert);
                added += sqlite3_changes(db_->get());
            }
            return added > 0;
        },
        true);
    return written ? added : 0;
}

} // namespace orvik::items
