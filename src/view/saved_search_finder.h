#pragma once
// What the saved searches find in the item store: the items of every feed, kept ones too,
// whose title or description holds the query.

#include "items/item_store.h"
#include "view/item_views.h"

namespace orvik {

// The finder over `store`, which must outlive it.
item_finder saved_search_finder(const items::item_store& store);

} // namespace orvik
