#pragma once
// What downloading changes on screen besides the tree: the status panels, the download log,
// the tray icon and the page on display. The main window implements it (orvik-tool and the
// tests too); every call comes on the main thread.

#include "content/channel.h"
#include "platform/tree_node.h"

#include <string>

namespace orvik {

// What the tray icon shows: nothing going on, downloads under way (it turns), or the end
// of a run that brought news.
enum class tray_state { idle, downloading, news };

class download_events {
public:
    virtual ~download_events() = default;

    // Panel 1 shows progress, panel 2 the state of the last feed.
    virtual void status_panel(int /*panel*/, const std::string& /*text*/) {}
    // Whether the download log is kept (read by each worker when its run begins).
    virtual bool log_enabled() const { return false; }
    // One line of the download log from worker `index` about the feed titled `caption`.
    virtual void log_line(int /*index*/, const std::string& /*caption*/,
                          const std::string& /*text*/) {}
    // What the tray icon shows now.
    virtual void tray_icon(tray_state /*state*/) {}
    // A feed's download brought `count` (> 0) new items.
    virtual void items_arrived(platform::tree_node& /*node*/, int /*count*/) {}
    // Every worker of the run has finished (after the tray's end image).
    virtual void run_finished() {}
    // A feed on display was updated: refill the news list from `channel` (the document as
    // the worker parsed it; null: read the stored document) and show its page.
    virtual void show_page(platform::tree_node& /*node*/, const std::string& /*page_path*/,
                           const channel_t* /*channel*/) {}
    // A feed on display finished without a new page (failed, unchanged): show what there
    // is instead of the page saying it is being updated.
    virtual void show_stored_page(platform::tree_node& /*node*/) {}
    // The next display of any node redraws the page and refills the news list.
    virtual void reset_view_markers() {}
    // Lets the window breathe between feeds of a long regeneration.
    virtual void process_pending_messages() {}
};

} // namespace orvik
