#pragma once
// The main window's layout commands: the enlarged view (no tree, no tool bar, the news
// list shown by its own setting), Escape, the single-key reading commands and the panels'
// font sizes. Main thread only.

#include "browse/browse_parts.h"

#include <functional>

namespace orvik {

class feed_viewer;
class page_tabs;

class window_layout {
public:
    window_layout(const browse_parts& parts, feed_viewer& viewer, page_tabs& tabs);

    bool enlarged() const { return enlarged_; }
    // Switches the enlarged view; returns whether it is on now.
    bool toggle_enlarged();
    // Shows or hides the news list by the setting of the current mode; returns whether it
    // is visible now.
    bool toggle_list();
    // Escape: to another active window, else stops a search, else leaves the tree or the
    // enlarged view, else stops the current view.
    void escape();
    // Stops a running search; true when one was running.
    void set_search_stopper(std::function<bool()> stop) { stop_search_ = std::move(stop); }
    // X, Z, comma and period on tab 0 with no modifier held; true when the key was taken.
    bool reading_key(char key, bool modifier_held);
    // Makes both panels' fonts `steps` units larger (smaller when negative) and stores them.
    void grow_panels_font(int steps);

private:
    void focus_current_view();

    browse_parts parts_;
    feed_viewer& viewer_;
    page_tabs& tabs_;
    std::function<bool()> stop_search_;
    bool enlarged_ = false;
};

} // namespace orvik
