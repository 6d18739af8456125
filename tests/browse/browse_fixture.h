#pragma once
// A reading window without a screen: the real tree, list, feed viewer and tabs over a fake
// window, fake web views and a temporary program directory with stored documents.

#include "browse/feed_viewer.h"
#include "browse/page_tabs.h"
#include "browse/reading_window.h"
#include "content/ansi.h"
#include "content/file_names.h"
#include "fake_web_view.h"
#include "feeds/feed.h"
#include "feeds/feed_node.h"
#include "feeds/opml2tree.h"
#include "net/thread_pool.h"
#include "platform_fakes.h"
#include "session/session.h"
#include "test_support.h"
#include "view/rss2html.h"
#include "view/rss2list.h"

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace orvik;

namespace browse_test {

class fake_window final : public orvik::reading_window {
public:
    struct tab {
        std::string caption;
        std::optional<orvik::tab_state> image;
        std::unique_ptr<test_support::fake_web_view> view;
    };

    explicit fake_window(test_support::fake_web_view& main_view) {
        tabs.push_back({"", std::nullopt, nullptr});
        main = &main_view;
    }

    void set_status_panel(int panel, const std::string& text) override { panels[panel] = text; }
    std::string status_panel(int panel) const override { return panels[panel]; }
    void set_title(const std::string& text) override { title = text; }
    void set_tray_state(orvik::tray_state state) override { tray = state; }
    bool shift_held() const override { return shift; }
    void make_tree_selection_visible() override { ++tree_scrolls; }
    bool list_visible() const override { return list_shown; }
    void set_list_visible(bool visible) override { list_shown = visible; }
    void set_list_colors(orvik::color light_color, orvik::color dark_color,
                         orvik::color font_color) override {
        light = light_color;
        dark = dark_color;
        font = font_color;
    }
    std::optional<orvik::color> choose_color(orvik::color initial) override {
        offered_colors.push_back(initial);
        auto answer = color_answer;
        return answer;
    }
    std::size_t tab_count() const override { return tabs.size(); }
    std::size_t active_tab() const override { return active; }
    void set_active_tab(std::size_t index) override { active = index; }
    void set_tab_caption(std::size_t index, const std::string& caption) override {
        tabs[index].caption = caption;
    }
    std::string tab_caption(std::size_t index) const override { return tabs[index].caption; }
    void set_tab_state(std::size_t index, orvik::tab_state state) override {
        tabs[index].image = state;
    }
    orvik::tab_state tab_state_of(std::size_t index) const override {
        return tabs[index].image.value_or(orvik::tab_state::loaded);
    }
    platform::web_view& add_tab(bool /*silent*/) override {
        tabs.push_back({"", std::nullopt, std::make_unique<test_support::fake_web_view>()});
        return *tabs.back().view;
    }
    void remove_tab(std::size_t index) override {
        tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(index));
        if (active >= tabs.size())
            active = tabs.size() - 1;
    }
    platform::web_view* tab_view(std::size_t index) const override {
        return index == 0 ? static_cast<platform::web_view*>(main) : tabs[index].view.get();
    }
    void set_navigation_bar_visible(bool visible) override { navigation_bar = visible; }
    bool navigation_bar_visible() const override { return navigation_bar; }
    void set_address_text(const std::string& text) override { address = text; }
    std::string address_text() const override { return address; }
    void toggle_full_screen() override { ++full_screen_toggles; }
    void set_side_panels_visible(bool visible) override { side_panels = visible; }
    bool tree_slid_in() const override { return tree_slid; }
    void hide_tree() override { tree_slid = false; }
    bool window_active() const override { return active_window == "main"; }
    bool links_window_active() const override { return active_window == "links"; }
    void close_links_window() override { active_window = "main"; }
    void pass_escape() override { escapes.push_back(active_window); }
    void show_notice(const std::string& heading, const std::string& text) override {
        notices.push_back(heading + " | " + text);
    }

    test_support::fake_web_view& view_of(std::size_t index) {
        return index == 0 ? *main : *tabs[index].view;
    }

    std::string panels[3];
    std::string title;
    std::optional<orvik::tray_state> tray;
    bool shift = false;
    int tree_scrolls = 0;
    bool list_shown = true;
    orvik::color light = 0, dark = 0, font = 0;
    std::optional<orvik::color> color_answer;
    std::vector<orvik::color> offered_colors;
    std::vector<tab> tabs;
    std::size_t active = 0;
    bool navigation_bar = false;
    std::string address;
    int full_screen_toggles = 0;
    bool side_panels = true;
    bool tree_slid = false;
    std::string active_window = "main"; // or "links" or "other"
    std::vector<std::string> escapes;   // the window active when each was passed on
    std::vector<std::string> notices;
    test_support::fake_web_view* main = nullptr;
};

// Three items: "Beta" (newest), "alpha", "Gamma" (oldest), each with its own link.
inline std::string three_item_feed(const std::string& title = "Feed one") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>" +
           title +
           "</title><link>http://example.org/</link><description>About it</description>\n"
           "<item><title>Beta</title><link>http://example.org/b</link>"
           "<pubDate>Wed, 09 Dec 2026 10:00:00 GMT</pubDate></item>\n"
           "<item><title>alpha</title><link>http://example.org/a</link>"
           "<pubDate>Tue, 08 Dec 2026 10:00:00 GMT</pubDate></item>\n"
           "<item><title>Gamma</title><link>http://example.org/g</link>"
           "<pubDate>Mon, 07 Dec 2026 10:00:00 GMT</pubDate></item>\n"
           "</channel></rss>\n";
}

struct reading_fixture {
    test_support::temp_dir home;
    orvik::session program{home.path().string()};
    platform::tree_view tree;
    platform::list_view list;
    test_support::fake_web_view main_view;
    fake_window window{main_view};
    test_support::fake_desktop desktop;
    orvik::sh_lock_ptr<orvik::settings> app_settings = program.core.app_settings;
    orvik::opml2tree& feed_list = program.feed_list;
    rss2list& filler = program.news_list_filler;
    rss2html& generator = program.page_generator;
    orvik::thread_pool& pool = program.pool;
    std::string& page_style = program.core.page_style;
    std::unique_ptr<orvik::page_tabs> tabs;
    std::unique_ptr<orvik::feed_viewer> viewer;

    reading_fixture() {
        list.add_column("Title", 200, true);
        list.add_column("Date", 135);
        const orvik::browse_parts reading = program.browse_context(window_parts());
        tabs = std::make_unique<orvik::page_tabs>(reading);
        viewer = std::make_unique<orvik::feed_viewer>(reading, *tabs);
    }
    // The fake window's controls, as the reading commands see them.
    orvik::window_parts window_parts() {
        orvik::window_parts parts;
        parts.tree = &tree;
        parts.list = &list;
        parts.main_view = &main_view;
        parts.window = &window;
        parts.desktop = &desktop;
        return parts;
    }
    ~reading_fixture() {
        viewer.reset();
        tabs.reset();
    }

    platform::tree_node& add_folder(const std::string& title,
                                    platform::tree_node* parent = nullptr) {
        auto record = std::make_unique<orvik::feed_t>();
        record->title = title;
        auto& node = tree.add(parent, title, std::move(record));
        orvik::apply_image(node);
        return node;
    }
    platform::tree_node& add_feed(const std::string& title, const std::string& address,
                                  platform::tree_node* parent = nullptr) {
        auto record = std::make_unique<orvik::feed_t>();
        record->title = title;
        record->xmlUrl = address;
        auto& node = tree.add(parent, title, std::move(record));
        orvik::apply_image(node);
        return node;
    }
    std::string document_path(const std::string& address) const {
        return home.file("rss/" + orvik::document_file_name(address));
    }
    std::string page_path(const std::string& address) const {
        return home.file("html/" + orvik::page_file_name(address));
    }
    void store_document(const std::string& address, const std::string& text) const {
        test_support::write_bytes(document_path(address), text);
    }
    orvik::settings& options() { return *app_settings.get(); }
};

} // namespace browse_test
