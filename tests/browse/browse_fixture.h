#pragma once
// A reading window without a screen: the program's real workspace (tree, list, feed viewer,
// tabs and every other command object) over a fake window, fake dialogs, fake web views and
// a temporary program directory with stored documents.

#include "browse/diagnostic_views.h"
#include "browse/feed_viewer.h"
#include "browse/page_tabs.h"
#include "browse/window_layout.h"
#include "content/ansi.h"
#include "content/file_names.h"
#include "fake_web_view.h"
#include "feeds/feed.h"
#include "feeds/feed_node.h"
#include "feeds/opml2tree.h"
#include "manage/feed_discovery.h"
#include "manage/feed_form.h"
#include "net/thread_pool.h"
#include "options/option_values.h"
#include "platform/manual_dispatcher.h"
#include "platform_fakes.h"
#include "session/session.h"
#include "test_support.h"
#include "view/rss2html.h"
#include "view/rss2list.h"
#include "workspace/workspace.h"
#include "workspace/workspace_window.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace orvik;

namespace browse_test {

// The controls the reading commands use, recorded.
class fake_window : public orvik::workspace_window {
public:
    // `image` stays empty until a state is set, so a test can tell a tab that was never marked
    // from one marked as loaded. `view` is null for the first tab, whose view belongs to the
    // fixture.
    struct tab {
        std::string caption;
        std::optional<orvik::tab_state> image;
        std::unique_ptr<test_support::fake_web_view> view;
    };

    // Tab 0 exists from the start and stands for the main view, so a window with nothing opened
    // has one tab. The view is kept by pointer and must outlive the window.
    explicit fake_window(test_support::fake_web_view& main_view) {
        tabs.push_back({"", std::nullopt, nullptr});
        main = &main_view;
    }

    // `panel` must be 0, 1 or 2, the bounds of `panels`; the index is not checked.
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
    // The answer is kept after use, so it serves repeated questions until the test changes it.
    // Without one the result is empty, and the offered colour is recorded either way.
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
    // A tab without a recorded state is reported as loaded.
    orvik::tab_state tab_state_of(std::size_t index) const override {
        return tabs[index].image.value_or(orvik::tab_state::loaded);
    }
    // The view lives on the heap, so the returned reference stays valid when `tabs` grows and
    // moves its elements. The new tab is not made active here; that takes a separate
    // set_active_tab call, which lets tests check for it.
    platform::web_view& add_tab(bool /*silent*/) override {
        tabs.push_back({"", std::nullopt, std::make_unique<test_support::fake_web_view>()});
        return *tabs.back().view;
    }
    // Destroys the tab's view as well, so references to it from add_tab or view_of end here. When
    // the active index falls off the end it moves to the last tab: with three tabs and the third
    // active, removing index 2 leaves two tabs and `active` becomes 1.
    void remove_tab(std::size_t index) override {
        tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(index));
        if (active >= tabs.size())
            active = tabs.size() - 1;
    }
    platform::web_view* tab_view(std::size_t index) const override {
        // The first tab's own `view` is null, so its index has to lead to the main view.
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
    // This and links_window_active compare one string, so at most one of them is true, and with
    // "other" neither is.
    bool window_active() const override { return active_window == "main"; }
    bool links_window_active() const override { return active_window == "links"; }
    void close_links_window() override { active_window = "main"; }
    void pass_escape() override { escapes.push_back(active_window); }
    void show_notice(const std::string& heading, const std::string& text) override {
        notices.push_back(heading + " | " + text);
    }

    // The same choice as tab_view, but typed as the fake, so that tests can read what was written
    // to a view or where it was sent.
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
    // Empty means that the colour dialog was cancelled.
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

// The rest of the window the workspace asks for: its own windows and dialogs, fonts,
// scale and the end of the program, recorded; the answers are set by the test.
class fake_workspace_window final : public fake_window {
public:
    using fake_window::fake_window;

    void show_log_window() override { shown.push_back("log"); }
    void show_links_window() override { shown.push_back("links"); }
    void hide_links_window() override { shown.push_back("hide links"); }
    void show_about_box() override { shown.push_back("about"); }
    void show_import_dialog() override { shown.push_back("import"); }
    void show_highlight_dialog() override { shown.push_back("highlight"); }
    void find_in_page() override { shown.push_back("find"); }
    std::optional<orvik::search_query> ask_search(std::optional<bool> selection) override {
        search_offers.push_back(selection);
        return search_answer;
    }
    std::optional<orvik::saved_search_fields>
    ask_saved_search(const orvik::saved_search_fields& fields) override {
        return saved_search_answer ? saved_search_answer : std::optional(fields);
    }
    // Runs the work at once; `while_held` stands for the user's keys before it runs.
    void run_with_input_held(bool& running, const std::function<void()>& work) override {
        if (while_held)
            while_held(running);
        work();
    }
    void process_events(bool user_input) override {
        ++events_processed;
        if (user_input)
            ++user_input_allowed;
    }
    void apply_shell_settings() override { ++shell_applied; }
    std::optional<orvik::chosen_font> choose_font(bool tree) override {
        font_offers.push_back(tree);
        return font_answer;
    }
    void apply_view_settings() override { ++view_applied; }
    void scale_windows(int percent) override { scales.push_back(percent); }
    void close_program(bool quit) override { closes.push_back(quit); }

    std::vector<std::string> shown;
    std::vector<std::optional<bool>> search_offers;
    std::optional<orvik::search_query> search_answer;
    std::optional<orvik::saved_search_fields> saved_search_answer;
    std::function<void(bool& running)> while_held;
    int events_processed = 0;
    int user_input_allowed = 0;
    int shell_applied = 0;
    std::vector<bool> font_offers;
    std::optional<orvik::chosen_font> font_answer;
    int view_applied = 0;
    std::vector<int> scales;
    std::vector<bool> closes;
};

// Dialogs that are cancelled unless the test answers them.
class fake_feed_dialog final : public orvik::feed_dialog {
public:
    // The form is copied before `answer` may edit it, so `shown` holds the fields as the dialog
    // was opened with them. The edits go back to the caller through `fields`, and the returned
    // bool says whether the dialog was accepted.
    bool run(orvik::feed_form& fields) override {
        shown.push_back(fields);
        return answer ? answer(fields) : false;
    }
    std::function<bool(orvik::feed_form&)> answer;
    std::vector<orvik::feed_form> shown;
};

class fake_link_chooser final : public orvik::link_chooser {
public:
    // Only the number of links is kept, and the answer is an index into the offered list that is
    // not checked against its size.
    std::optional<size_t> choose(const std::vector<orvik::feed_link>& links) override {
        offered.push_back(links.size());
        return answer;
    }
    std::optional<size_t> answer;
    std::vector<size_t> offered;
};

class fake_options_dialog final : public orvik::options_dialog {
public:
    // Hands `accept` on, so the test's answer can call the check itself as the dialog would before
    // closing.
    bool run(orvik::option_values& fields, const check& accept) override {
        return answer ? answer(fields, accept) : false;
    }
    std::function<bool(orvik::option_values&, const check&)> answer;
};

// Three items: "Beta" (newest), "alpha", "Gamma" (oldest), each with its own link.
inline std::string three_item_feed(const std::string& title = "Feed one") {
    // The title is put into the markup unchanged, so an ampersand or '<' in it must already be
    // written as a reference. The items stand a day apart, newest first, while their titles are in
    // another order, so sorting by date and by title give different lists.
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

// The program as the window builds it: one workspace over the fake window and its fake
// dialogs and services. The members name the workspace's own parts.
struct reading_fixture {
    // With `deferring`, the tree's selection reports wait in `deferred` as the window makes
    // them wait for the selection to settle; otherwise they run at once.
    explicit reading_fixture(bool deferring = false) : connected(connect(deferring)) {}
    // Runs before any member is destroyed, so the dispatcher and the window still exist while the
    // pool finishes. Pumping the dispatcher meanwhile lets calls that workers have posted to it be
    // run.
    ~reading_fixture() {
        // Downloads started by a test may still call in: they end before the window does.
        program.pool.shut_down(std::chrono::seconds(10), [this] { dispatcher.pump(); });
        // Cleared after the pool has stopped and while its target still exists: `program` is
        // declared above the workspace and the fakes and therefore outlives them.
        program.downloads->events = nullptr;
        // The lists outlive the workspace's trees.
        program.feed_list.attach(nullptr);
        program.link_list.attach(nullptr);
    }

    // First member, so it is there when `program` takes its path and is destroyed last, after
    // everything that may have files in it.
    test_support::temp_dir home;
    orvik::session program{home.path().string()};
    test_support::fake_web_view main_view;
    // Keeps a pointer to `main_view`, which therefore stands above it.
    fake_workspace_window window{main_view};
    test_support::fake_desktop desktop;
    platform::manual_dispatcher dispatcher;
    test_support::fake_timer scheduler;
    fake_feed_dialog feed_form;
    fake_link_chooser link_form;
    fake_options_dialog options_form;
    // Nothing here runs this work; a test that asks for deferring has to call the entries itself.
    std::vector<std::function<void()>> deferred;
    // Declared after the fakes it is connected to, so it is destroyed before them.
    orvik::workspace space{program};
    // Made before the members below, which name the parts the connection makes.
    const bool connected;

    // This and the members below are shortcuts bound once, after connect has returned; none of
    // them may be used inside connect.
    platform::tree_view& tree = space.feed_tree();
    platform::list_view& list = space.news_list();
    orvik::sh_lock_ptr<orvik::settings> app_settings = program.core.app_settings;
    orvik::opml2tree& feed_list = program.feed_list;
    rss2list& filler = program.news_list_filler;
    rss2html& generator = program.page_generator;
    orvik::thread_pool& pool = program.pool;
    std::string& page_style = program.core.page_style;
    orvik::page_tabs* const tabs = &space.tabs();
    orvik::feed_viewer* const viewer = &space.viewer();
    orvik::window_layout& layout = space.layout();
    orvik::diagnostic_views& views = space.views();

    // The workspace over the fakes, as the window connects it.
    bool connect(bool deferring) {
        // The title column as the tests name it; the others come from the settings.
        space.news_list().add_column("Title", 200, true);
        // Filled with addresses of members, which keep their place for the fixture's whole life.
        // Only members declared above `connected` may be used in this function, because the later
        // ones are not initialised yet.
        orvik::workspace_parts parts;
        parts.window = &window;
        parts.main_view = &main_view;
        parts.desktop = &desktop;
        parts.dispatcher = &dispatcher;
        parts.scheduler_timer = &scheduler;
        parts.feed_form = &feed_form;
        parts.link_form = &link_form;
        parts.options_form = &options_form;
        // Otherwise `defer` keeps its default value.
        if (deferring)
            parts.defer = [this](std::function<void()> work) {
                // Captures `this`, so the fixture must stay where it was built.
                deferred.push_back(std::move(work));
            };
        space.connect(parts);
        // The value carries no result: it lets a member's initialiser make the call at the right
        // point of construction.
        return true;
    }

    // A folder is a record without an address, which is the one difference from add_feed. The tree
    // takes over the record, and the image is applied once the node exists.
    platform::tree_node& add_folder(const std::string& title,
                                    platform::tree_node* parent = nullptr) {
        auto record = std::make_unique<orvik::feed_t>();
        record->title = title;
        auto& node = tree.add(parent, title, std::move(record));
        orvik::apply_image(node);
        return node;
    }
    // `address` also names the files of the feed: pass the same string to store_document and
    // document_path to reach this feed's document. The title is stored as given, so tests may pass
    // it with references such as &amp;.
    platform::tree_node& add_feed(const std::string& title, const std::string& address,
                                  platform::tree_node* parent = nullptr) {
        auto record = std::make_unique<orvik::feed_t>();
        record->title = title;
        record->xmlUrl = address;
        auto& node = tree.add(parent, title, std::move(record));
        orvik::apply_image(node);
        return node;
    }
    // The path is only computed; the file need not exist.
    std::string document_path(const std::string& address) const {
        return home.file("rss/" + orvik::document_file_name(address));
    }
    std::string page_path(const std::string& address) const {
        return home.file("html/" + orvik::page_file_name(address));
    }
    // Stands for an earlier download: the text is written where document_path points, without
    // touching the tree.
    void store_document(const std::string& address, const std::string& text) const {
        test_support::write_bytes(document_path(address), text);
    }
    orvik::settings& options() { return *app_settings.get(); }
};

} // namespace browse_test
