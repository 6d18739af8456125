#pragma once
// The controls of the main window that the reading commands use besides the tree, the
// news list and the web views: status panels, captions, the tab strip, the navigation
// bar, the list's visibility and a few questions to the user. The Qt main window
// implements it; the tests use a fake. Main thread only.

#include "core/settings.h"
#include "net/download_events.h"
#include "platform/web_view.h"

#include <cstddef>
#include <optional>
#include <string>

namespace orvik {

// What a tab's image shows: its page on the way, shown, or failed.
enum class tab_state { loading, loaded, failed };

class reading_window {
public:
    virtual ~reading_window() = default;

    // Panel 0: hints and hovered addresses; 1: the feed's description or the history;
    // 2: the feed's status and errors.
    virtual void set_status_panel(int panel, const std::string& text) = 0;
    virtual std::string status_panel(int panel) const = 0;
    // The application title and the window caption.
    virtual void set_title(const std::string& text) = 0;
    virtual void set_tray_state(tray_state state) = 0;

    virtual bool shift_held() const = 0;
    // Scrolls the tree so that its selected node can be seen.
    virtual void make_tree_selection_visible() = 0;

    virtual bool list_visible() const = 0;
    // Shows or hides the news list with its splitter.
    virtual void set_list_visible(bool visible) = 0;
    // Colours of the news list (0x00BBGGRR or a system colour number): the light one is
    // the background of the list and the tree and of odd rows, the dark one of even rows.
    virtual void set_list_colors(color light, color dark, color font) = 0;
    // The colour dialog; nothing when the user cancelled.
    virtual std::optional<color> choose_color(color initial) = 0;

    // Tabs, tab 0 being the feed tab with the main view. A new tab is appended last with
    // a web view of its own filling it; `silent` views show no dialogs of their own.
    virtual std::size_t tab_count() const = 0;
    virtual std::size_t active_tab() const = 0;
    virtual void set_active_tab(std::size_t index) = 0;
    virtual void set_tab_caption(std::size_t index, const std::string& caption) = 0;
    virtual std::string tab_caption(std::size_t index) const = 0;
    virtual void set_tab_state(std::size_t index, tab_state state) = 0;
    virtual tab_state tab_state_of(std::size_t index) const = 0;
    virtual platform::web_view& add_tab(bool silent) = 0;
    // Destroys the tab's view, then the tab.
    virtual void remove_tab(std::size_t index) = 0;
    // The view of a tab (the main view for tab 0).
    virtual platform::web_view* tab_view(std::size_t index) const = 0;

    // The navigation bar lives on the active tab.
    virtual void set_navigation_bar_visible(bool visible) = 0;
    virtual bool navigation_bar_visible() const = 0;
    virtual void set_address_text(const std::string& text) = 0;
    virtual std::string address_text() const = 0;

    // The enlarged view, when the window has one.
    virtual void toggle_full_screen() {}
    // The tree and the main tool bar, which the enlarged view hides.
    virtual void set_side_panels_visible(bool /*visible*/) {}
    // In the enlarged view: whether the tree is shown over it; hiding it at once.
    virtual bool tree_slid_in() const { return false; }
    virtual void hide_tree() {}
    // Whether the main window, or the saved links window, is the active window.
    virtual bool window_active() const { return true; }
    virtual bool links_window_active() const { return false; }
    virtual void close_links_window() {}
    // Escape handed on to the active window.
    virtual void pass_escape() {}
    // A desktop notification (windows-1251 texts); nothing where there is no desktop.
    virtual void show_notice(const std::string& /*title*/, const std::string& /*text*/) {}
};

} // namespace orvik
