#pragma once
// The tabs of the main window and what every web view does with links: tabs made for an
// address or an HTML text, closing them, the navigation bar's commands on the view of the
// active tab, and the interception of navigation (web links from the feed page open in
// a background tab or outside, "feed://N" links select the tree node with handle N).
// One handler serves every view. Main thread only.

#include "browse/browse_parts.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orvik {

// The text if it has at most `limit` characters, else its first limit-3 and "...".
std::string ShortenCaption(const std::string& text, std::size_t limit = 25);

class page_tabs : public platform::web_view_handler {
public:
    // The view tag of a page that has the keyboard focus, and of one the mouse left.
    // Tree positions are never negative, so neither is mistaken for a node's position.
    static constexpr int page_focused = -2;
    static constexpr int page_left = -3;

    explicit page_tabs(const browse_parts& parts);
    ~page_tabs() override;
    page_tabs(const page_tabs&) = delete;
    page_tabs& operator=(const page_tabs&) = delete;

    // The view of the active tab; null when there is none.
    platform::web_view* CurrentView() const;
    platform::web_view& OpenUrlInTab(const std::string& address, const std::string& caption,
                                     bool activate);
    platform::web_view& ShowHtmlInTab(const std::string& html, const std::string& caption,
                                      bool activate);
    // The searches' results on one tab: the tab of the last results while it is open, else
    // a new one; activated either way.
    platform::web_view& show_search_page(const std::string& html, const std::string& caption);
    // Ignored for tab 0 and indexes out of range.
    void CloseTab(std::ptrdiff_t index);
    void close_all_tabs();
    void refresh_tabs();
    void new_tab();
    // After the window activated another tab.
    void active_tab_changed();
    // A mouse button pressed on tab `index` of the strip (-1 beside the tabs).
    void tab_strip_pressed(std::ptrdiff_t index, bool middle_button);
    // Enter in the address field.
    void address_entered();

    // Browser commands on the current view.
    void go_back();
    void go_forward();
    void stop();
    void refresh();
    void go_home();
    void zoom(int step);
    void print();
    void print_preview();
    void save_as();
    void copy_selection(bool as_html);
    // The selected feed's page opened by the desktop; its own tab (not activated).
    void open_page_in_browser();
    void open_feed_in_tab();
    // The selected news items as a page on a tab of their own.
    void show_items_in_tab();

    // Replaces the view's document with an HTML text; a failure says "Error: SiB".
    void WriteHtmlToView(platform::web_view& view, const std::string& html);
    void SetDocumentUrl(platform::web_view& view, const std::string& address);
    // Keyboard focus to the page; the view's tag becomes page_focused.
    void FocusPage(platform::web_view& view);
    // The view's tag: for the main view, the view marker of the feed on display.
    int view_tag(const platform::web_view& view) const;
    void set_view_tag(const platform::web_view& view, int tag);

    // With external opening on, the desktop opens the address without taking the focus;
    // otherwise a background tab with the caption. False when the desktop could not open
    // it, which has been reported then.
    bool open_link(const std::string& address, const std::string& caption);
    // The desktop opens the address with the user's browser; when it cannot, a message
    // names the address and the result is false.
    bool open_in_browser(const std::string& address);

    // The tree node selected by a "feed://" link; set by the feed viewer.
    std::function<void(platform::tree_node&)> select_node;
    // A result page's link to the next matches; run after the navigation was turned down.
    std::function<void()> show_next_results;
    // A "feed:" link to a web address (not a node's handle): subscribing to it.
    std::function<void(const std::string& address)> subscribe;

    bool before_navigate(platform::web_view& view, const std::string& address) override;
    void navigate_complete(platform::web_view& view, const std::string& address) override;
    void navigate_error(platform::web_view& view, const std::string& address) override;
    void status_text(platform::web_view& view, const std::string& text) override;

private:
    struct tab_record {
        platform::web_view* view = nullptr;
        tab_state tab_tag = tab_state::loaded;
        int view_tag = 0;
    };

    platform::web_view& create_tab(const std::string& caption, bool activate, bool silent,
                                   const std::function<void(platform::web_view&)>& fill);
    // The created tab (index > 0) owning the view, or 0.
    std::size_t tab_of(const platform::web_view& view) const;
    void remove_tab_record(std::size_t index);
    bool links_leave_main_view() const;

    browse_parts parts_;
    // Index i holds tab i; entry 0 is the feed tab with the main view.
    std::vector<tab_record> tabs_;
    // The view of the searches' tab while it is open.
    platform::web_view* search_view_ = nullptr;
};

} // namespace orvik
