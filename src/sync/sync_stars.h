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

#include <set>
#include <string>
#include <utility>

namespace orvik::sync {

// The store's starred items, to look stars up without a query each.
class local_stars {
public:
    local_stars(const items::item_store& items, const read_state& marks);
    // Starred, unstarred, or nothing when the item is not known here.
    std::optional<bool> of(const local_item& item) const;

private:
    const items::item_store& items_;
    const read_state& marks_;
    std::set<std::pair<std::string, std::uint64_t>> starred_;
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
