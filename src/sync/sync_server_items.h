#pragma once
// The articles that only the server still holds: of a feed of the list, older than every item
// of its document and matched with none, so the feed dropped them before the item store kept
// them. They come into the store as kept items with their read and star state, the server's
// id beside them, so that later syncs match them by it.

#include "items/item_store.h"
#include "sync/sync_files.h"
#include "sync/sync_matcher.h"

#include <cstddef>
#include <cstdint>

namespace orvik::sync {

// At most `most` in all, and per feed no more than the store's hard cap. Returns how many
// came in.
int take_server_items(server_state& state, matcher& match, items::item_store& items,
                      std::int64_t now, std::size_t most);

} // namespace orvik::sync
