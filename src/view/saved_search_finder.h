#pragma once
// What the saved searches find in the item store: through its search index, the items of
// every feed, kept ones too, newest first; a query the index cannot be asked (search_query.h)
// finds nothing and is broken.

#include "items/item_store.h"
#include "view/item_views.h"

namespace orvik {

// The finder over `store`, which must outlive it.
item_finder saved_search_finder(const items::item_store& store);

} // namespace orvik
