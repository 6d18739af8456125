#pragma once
// Importing feeds from another feed list file: the file is shown in a tree of its own,
// from which one feed goes through the feed dialog or all of them merge into the main
// list. Main thread only.

#include "feeds/opml2tree.h"
#include "manage/feed_list_commands.h"
#include "platform/desktop.h"
#include "platform/tree_view.h"

#include <string>

namespace orvik {

class feed_import {
public:
    feed_import() { list_.attach(&tree_); }

    platform::tree_view& tree() { return tree_; }
    // Shows the file in the import tree; a file that cannot be read leaves it empty, and
    // one nested too deeply is named in a message as well.
    bool open(const std::string& path, platform::desktop& desktop);
    // The selected node's title, address and description in the feed dialog. The
    // clipboard is emptied first so that the new-feed command keeps this address.
    platform::tree_node* insert_selected(feed_list_commands& commands, platform::desktop& desktop);
    // Merges every outline of the opened file into `main_list` (saved before and after,
    // its tree filled again), then empties the import tree and document. False when
    // nothing was merged or the save failed.
    bool insert_all(opml2tree& main_list);

private:
    platform::tree_view tree_;
    opml2tree list_;
};

} // namespace orvik
