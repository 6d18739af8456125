#pragma once
// The stars of the item store kept in step with the server's "marked" articles, like the
// read marks: a star changed here since the last agreement is queued and sent, one changed on
// the server is taken, an article new to both sides ends starred when either side has it
// starred. The server's starred view (feed -1) is read whole at each sync; stars sent are
// seen applied there at the next one, and those it did not apply go again, never reverted.

#include "items/item_store.h"
#include "reading/read_state.h"
#include "sync/sync.h"
#include "sync/sync_files.h"
#include "sync/sync_matcher.h"
#include "sync/sync_walks.h"
#include "sync/ttrss_client.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace orvik::sync {

// The item store's read marks and stars, read a feed at a time when first asked, so that a
// sync looks them up without a query each: the stars, and the read marks of the items the
// read marks do not know (those that left their documents).
class local_stars {
public:
    explicit local_stars(const items::item_store& items) : items_(items) {}
    // Starred, unstarred, or nothing when the item is not known here.
    std::optional<bool> of(const local_item& item) const;
    std::optional<bool> read(const local_item& item) const;

private:
    const items::item_store::item_flags* flags(const local_item& item) const;

    const items::item_store& items_;
    mutable std::map<std::string, std::unordered_map<std::uint64_t, items::item_store::item_flags>>
        by_feed_;
};

// Queues the stars changed here since the last agreement; needs no server.
void queue_star_changes(server_state& state, mark_queue& queue, matcher& match,
                        const local_stars& stars);

struct star_sync {
    ttrss_client& client;
    sync_files& saved;
    matcher& match;
    items::item_store& items;
    const local_stars& stars;
    sync_result& result;
};

// Both sides' stars together, given the server's starred view of this sync.
void sync_stars(star_sync& sync, const walk& starred);

} // namespace orvik::sync
