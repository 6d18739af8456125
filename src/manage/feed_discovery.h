#pragma once
// New feeds from the links a page declares: the page from a file or the clipboard, one
// link straight to the feed dialog, several through a choice. Main thread only.

#include "content/feed_links.h"
#include "manage/feed_list_commands.h"
#include "platform/desktop.h"

#include <optional>
#include <vector>

namespace orvik {

// The extract dialog: shows the links, and the one chosen, or nothing when cancelled.
class link_chooser {
public:
    virtual ~link_chooser() = default;
    virtual std::optional<size_t> choose(const std::vector<feed_link>& links) = 0;
};

class feed_discovery {
public:
    feed_discovery(feed_list_commands& commands, platform::desktop& desktop, link_chooser& chooser)
        : commands_(commands), desktop_(desktop), chooser_(chooser) {}

    // Asks for an HTML file and adds one of its links; a file that cannot be read says so.
    platform::tree_node* from_file();
    // The clipboard's text as the page.
    platform::tree_node* from_clipboard();
    // No link: a message; one: the feed dialog with it; several: the choice first.
    platform::tree_node* add_one_of(const std::vector<feed_link>& links);

private:
    feed_list_commands& commands_;
    platform::desktop& desktop_;
    link_chooser& chooser_;
};

} // namespace orvik
