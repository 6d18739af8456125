#pragma once
// Marking the feeds of the tree that were updated recently, and taking the marks away.
// Main thread only.

#include "core/clock.h"
#include "platform/tree_view.h"

namespace orvik {

// Marks each feed whose dateModified lies less than one whole day before now (days 0),
// or at most `days` whole days before now: its caption gets the new-item counters and
// it shows updated (new items when its countUpdated is above "0"). Other feeds lose such
// a mark; feeds being downloaded, and feeds whose date cannot be read, are left alone.
// Folders get their captions again.
void highlight_updated_feeds(platform::tree_view& tree, int days, const clock& time);

// Every feed that shows updated shows plain again, and every node's caption loses its
// counters.
void clear_feed_marks(platform::tree_view& tree);

} // namespace orvik
