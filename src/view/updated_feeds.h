#pragma once
// The updated feeds page: the new items of every feed whose node shows unread new
// items, newest first across all feeds, each title prefixed with its feed's title.
// Main thread only (it walks the feed tree).

#include "content/channel.h"
#include "platform/tree_view.h"
#include "reading/read_state.h"
#include "view/rss2html.h"

#include <functional>
#include <string>

namespace orvik {

struct updated_feeds_hooks {
    // Called with the feed's title before its document is read (the status bar shows it).
    std::function<void(const std::string& title)> show_title;
    // Called after each feed, so that the window stays responsive.
    std::function<void()> process_messages;
    // The read marks, which know what each feed's last download brought; without them, or
    // for a feed they do not know, new is what is dated after the feed's last visit.
    const read_state* reading = nullptr;
};

// The new items of the feeds whose node image is 2 (those their last download brought, see
// updated_feeds_hooks::reading), converted to windows-1251 and made page markup (render with
// item_fields::page_markup), newest first. `feeds_dir` is put before the document file names
// as it is. The channel has no title, link, description or encoding.
channel_t collect_updated_items(const platform::tree_view& tree, const std::string& feeds_dir,
                                const updated_feeds_hooks& hooks = {});

// collect_updated_items rendered by `generator`; returns its page text.
const std::string& render_updated_feeds(rss2html& generator, const platform::tree_view& tree,
                                        const std::string& feeds_dir,
                                        const updated_feeds_hooks& hooks = {});

} // namespace orvik
