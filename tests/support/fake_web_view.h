/*
 * Stands in for a browser control in tests. Page commands append a line to `calls` in the order
 * they arrive, and the address, written text, zoom and offline flag are kept as plain members that
 * a test reads or sets directly. Navigation alone talks back to the handler.
 */
#pragma once
// A web view that records what the program asked of it, for the fast tests. Navigation
// goes through the handler's before_navigate like a real view's does.

#include "platform/web_view.h"

#include <string>
#include <vector>

namespace test_support {

class fake_web_view final : public platform::web_view {
public:
    void set_handler(platform::web_view_handler* value) override { handler = value; }

    void navigate(const std::string& address) override {
        // Recorded before the handler is asked, so a refused navigation still appears in `calls`
        // while `current` keeps the old address.
        calls.push_back("navigate " + address);
        if (handler && !handler->before_navigate(*this, address))
            return;
        // Set before navigate_complete, so a handler that asks for location() there gets the new
        // address.
        current = address;
        if (handler)
            handler->navigate_complete(*this, address);
    }
    void write_html(const std::string& html, const std::string& base = {}) override {
        // The record holds no text; the page goes into `written`, which each write replaces, and
        // `base` is dropped.
        calls.push_back("write_html");
        written = html;
        current = "about:blank";
    }
    void set_document_url(const std::string& address) override {
        calls.push_back("set_document_url " + address);
        current = address;
    }
    void scroll_to_anchor(const std::string& name) override {
        calls.push_back("scroll_to_anchor " + name);
    }
    std::string location() const override { return current; }
    void reload() override { calls.push_back("reload"); }
    void stop() override { calls.push_back("stop"); }
    void go_back() override { calls.push_back("go_back"); }
    void go_forward() override { calls.push_back("go_forward"); }
    void go_home() override { calls.push_back("go_home"); }
    void set_zoom_level(int level) override {
        // Clamps to 0 .. zoom_levels - 1: -3 becomes 0, and zoom_levels itself becomes zoom_levels
        // - 1.
        zoom = level < 0 ? 0 : level >= zoom_levels ? zoom_levels - 1 : level;
    }
    int zoom_level() const override { return zoom; }
    void set_offline(bool value) override { is_offline = value; }
    bool offline() const override { return is_offline; }
    void print() override { calls.push_back("print"); }
    void print_preview() override { calls.push_back("print_preview"); }
    void save_as() override { calls.push_back("save_as"); }
    void selection(bool as_html, std::function<void(const std::string&)> done) override {
        // Answers before returning, so `done` runs inside the caller's own call.
        done(as_html ? selected_html : selected_text);
    }
    void focus_page() override { calls.push_back("focus_page"); }

    // Not owned. While it is null, navigate() goes through without asking anyone.
    platform::web_view_handler* handler = nullptr;
    std::vector<std::string> calls;
    std::string current = "about:blank";
    std::string written;
    std::string selected_html, selected_text;
    int zoom = normal_zoom;
    bool is_offline = false;
};

} // namespace test_support
