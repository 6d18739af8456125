#pragma once
// The embedded browser as the program's commands see it. All texts are windows-1251;
// addresses are plain text as the user or a page wrote them.

#include <functional>
#include <string>

namespace platform {

class web_view;

// Told of what a view does. Every view of the window shares one handler.
class web_view_handler {
public:
    virtual ~web_view_handler() = default;
    // A link was followed or a navigation is about to start. False cancels it.
    virtual bool before_navigate(web_view& view, const std::string& address) { return true; }
    virtual void navigate_complete(web_view& view, const std::string& address) {}
    virtual void navigate_error(web_view& view, const std::string& address) {}
    // The text a browser shows in its status bar (the address under the mouse).
    virtual void status_text(web_view& view, const std::string& text) {}
    virtual void title_changed(web_view& view, const std::string& title) {}
};

class web_view {
public:
    static constexpr int zoom_levels = 5;
    static constexpr int normal_zoom = 2;

    virtual ~web_view() = default;

    virtual void set_handler(web_view_handler* handler) = 0;

    virtual void navigate(const std::string& address) = 0;
    // Replaces the document with `html` (any size); its links resolve against `base`.
    virtual void write_html(const std::string& html, const std::string& base = {}) = 0;
    // The same for a page the program made itself, such as the feed list page, whose links
    // lead to local files.
    virtual void write_local_page(const std::string& html, const std::string& base = {}) {
        write_html(html, base);
    }
    // Sets the address of the current document without loading anything, so that a jump
    // to an anchor of the loaded page does not reload it.
    virtual void set_document_url(const std::string& address) = 0;
    // Brings the anchor named `name` into view (as written in the page, e.g. "#item3").
    virtual void scroll_to_anchor(const std::string& name) = 0;
    virtual std::string location() const = 0;

    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void go_back() = 0;
    virtual void go_forward() = 0;
    virtual void go_home() = 0;

    // Text size, 0 (smallest) to 4 (largest); 2 is normal.
    virtual void set_zoom_level(int level) = 0;
    virtual int zoom_level() const = 0;

    // Offline: no request leaves the view for the network; local files still load.
    virtual void set_offline(bool offline) = 0;
    virtual bool offline() const = 0;

    // Print with the print dialog; preview without asking; save with a file dialog.
    virtual void print() = 0;
    virtual void print_preview() = 0;
    virtual void save_as() = 0;

    // The selected part of the page as HTML or plain text, delivered to `done` on the
    // main thread (at once or later).
    virtual void selection(bool as_html, std::function<void(const std::string&)> done) = 0;

    // Gives the keyboard focus to the page.
    virtual void focus_page() = 0;
};

} // namespace platform
