#pragma once
// The program's parts as one reader sees them: the feed tree, the news list and the saved
// links' tree, and every command object over them (tabs, viewer, layout, views,
// downloads, refresh, links, the feed list's commands, discovery, options, search), made
// and wired in one place, with the order of start and shutdown. The window only shows
// them; the tests and the benchmarks build this same object. No Qt; main thread only.

#include "core/settings.h"
#include "platform/list_view.h"
#include "platform/tree_view.h"
#include "view/item_views.h"
#include "view/news_search.h"
#include "workspace/commands.h"
#include "workspace/feed_lookup.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class desktop;
class main_thread_dispatcher;
class timer;
class web_view;
} // namespace platform

namespace orvik {

class diagnostic_views;
class feed_dialog;
class feed_discovery;
class feed_list_commands;
class feed_viewer;
class link_chooser;
class list_autosave;
class attention_view;
class options_command;
class options_dialog;
class page_tabs;
class refresh_control;
class saved_links;
class session;
class unread_counts_watch;
class window_downloads;
class window_layout;
class workspace_window;
namespace sync {
class sync_runner;
}

// What the window lends the workspace: itself, its main view, its dialogs and the
// platform's services.
struct workspace_parts {
    workspace_window* window = nullptr;
    platform::web_view* main_view = nullptr;
    platform::desktop* desktop = nullptr;
    platform::main_thread_dispatcher* dispatcher = nullptr;
    // The scheduler's clock, ticking every ten seconds while enabled.
    platform::timer* scheduler_timer = nullptr;
    feed_dialog* feed_form = nullptr;
    link_chooser* link_form = nullptr;
    attention_view* attention_form = nullptr; // null: the command does nothing
    options_dialog* options_form = nullptr;
    // Runs the tree's selection report later; null runs it at once.
    std::function<void(std::function<void()>)> defer;
};

class workspace {
public:
    // The trees and the list, empty: the window's models can watch them from the start.
    explicit workspace(session& program);
    ~workspace();
    workspace(const workspace&) = delete;
    workspace& operator=(const workspace&) = delete;

    // The command objects over the window's parts, and the table of commands.
    void connect(const workspace_parts& parts);
    // The command objects gone, before the window's models let go of the tree and list.
    void disconnect();
    // The feed list named by `arguments` or the settings shown in the tree, the saved
    // links loaded, the feed list kept on disk from now on; damaged or unreadable files
    // told to the user; everything refreshed when the settings ask for it at start.
    void open_lists(const std::vector<std::string>& arguments);
    // Once the window is first shown: the node selected at the last run (else the first)
    // shown, the scheduler's first look; a refresh of everything when the settings say so.
    void start_reading();
    // Runs the timed work: every half second the feed list is written when it changed;
    // every second the read marks when due, the folder sums and the tray's tool tip.
    void tick_list();
    void tick_reading();
    // The shutdown preparation: workers stop calling in and are stopped, tabs close.
    void prepare_exit();
    // The workers end (serving their calls to the main thread with `serve`); the lists,
    // the panes' sizes the user dragged (unset when not), the news list's column widths
    // and the settings are saved; the trees let go of the lists.
    void shut_down(const std::function<void()>& serve, std::optional<int> list_height,
                   std::optional<int> tree_width);
    // The feeds that need attention, in the window's view, with what it can do to them.
    void show_attention();

    // Saves both lists; false when one could not be written (the user is told).
    bool save_lists_or_warn();

    platform::tree_view& feed_tree() { return feed_tree_; }
    platform::list_view& news_list() { return news_list_; }
    platform::tree_view& links_tree() { return links_tree_; }
    session& program() { return program_; }

    page_tabs& tabs() { return *tabs_; }
    feed_viewer& viewer() { return *viewer_; }
    window_layout& layout() { return *layout_; }
    diagnostic_views& views() { return *views_; }
    refresh_control& refresh() { return *refresh_; }
    saved_links& links() { return *links_; }
    feed_list_commands& feed_commands() { return *feed_commands_; }
    feed_discovery& discovery() { return *discovery_; }
    // The feed dialog's lookup of a new feed's address, a choice among several included.
    bool look_up_feed(const std::string& address, std::function<void(const looked_up_feed&)> done);
    options_command& options() { return *options_; }

    // The commands in table order; run() finds one by name.
    const std::vector<command>& commands() const { return commands_; }
    const command* find(const std::string& name) const;
    void run(const std::string& name);

    // What the user does in the window's controls.
    void list_column_clicked(int column);
    void list_activated();
    void list_hovered(platform::list_item* row);
    void list_middle_button(platform::list_item* row, bool pressed);
    // A click on a row's image stars it or takes its star (every selected row's, when it is
    // one of them).
    void list_image_clicked(platform::list_item& row);
    // Enter (with Ctrl or not) or Ctrl+C in the news list.
    void list_key(bool enter, bool ctrl);
    void tree_hovered(platform::tree_node* node);
    void tree_middle_clicked(platform::tree_node& node);
    // Alt and a click on a node: the node in a tab of its own.
    void tree_alt_clicked(platform::tree_node& node);
    void tab_strip_pressed(int index, bool middle_button);
    void active_tab_changed();
    void address_entered();
    // The pointer came into the main view, or left it.
    void main_view_entered(bool entered);
    // A single-key reading command ("X", "Z", ",", ".") on the feed's tab.
    void reading_key(char key);
    void focus_current_page();
    // A feed (not a folder) is selected.
    bool feed_selected() const;

    // The tree's selection changed: with automatic expansion the selected node opens and
    // the other branches close.
    void selection_changed();
    // The tree's node at `node` was double clicked.
    void node_double_clicked(platform::tree_node* node);
    // The middle button on a news item saved its link.
    void save_news_item_link();
    // Marks the feeds updated in the last `days` days; 0 takes the marks away.
    void highlight_updated(int days);
    // Nodes of the tree dragged onto `target` (null: the end of the tree).
    void drop_selection_on(platform::tree_node* target);
    // An address dropped on the tree starts a new feed; elsewhere it opens in a tab.
    void address_dropped(const std::string& address, bool on_tree);
    // The help's directory and its first page.
    std::string help_dir() const;
    std::string help_index() const;
    // The enlarged view is on: no tree, no tool bar.
    bool enlarged() const;
    // The news list's and the page's colours from the settings.
    void apply_colors();
    // The tray icon's tool tip: the unread total.
    std::string tray_hint() const;
    // Keeps the feeds and the read marks in step with the server account of the settings,
    // in the background; progress and the outcome in the status bar. Nothing without an
    // account switched on.
    void synchronize();
    // Asks once about each feed of the list the sync server dropped: delete it here too
    // (the delete command), subscribe it again, or keep it here only (Escape).
    void ask_about_dropped_feeds(const std::vector<std::string>& addresses);
    // A marked search is running and has not been told to stop.
    bool search_running() const { return search_running_; }
    // Stops a running marked search; true when one was running.
    bool stop_search();

    // The starred items' node (made when the first item is starred) and the saved searches
    // counted again.
    void update_item_views();
    // Asks a name for the query (the query itself first) and adds a saved search of it at
    // the end of the tree, selected; the list is saved. The node, or null when cancelled.
    platform::tree_node* save_search(const std::string& query);
    // The saved search selected: its name and query edited in the dialog. False when none
    // is selected or nothing changed.
    bool edit_saved_search();

private:
    bool save_after_run();
    // The starred items' node counted again; true when it was made now.
    bool update_starred_node_made();
    friend std::vector<command> make_commands(workspace& space);

    void connect_options();
    void search(bool numbered);
    // The marked search's page for the query, on the searches' tab.
    void show_search_results(const search_query& query);
    // The next page of the last marked search's matches.
    void show_next_results();
    void show_updated_feeds();
    void toggle_setting(bool settings::*flag);
    void choose_font(bool tree);
    void apply_schedule();

    session& program_;
    platform::tree_view feed_tree_;
    platform::list_view news_list_;
    platform::tree_view links_tree_;
    workspace_parts parts_;

    std::unique_ptr<page_tabs> tabs_;
    std::unique_ptr<feed_viewer> viewer_;
    std::unique_ptr<window_layout> layout_;
    std::unique_ptr<diagnostic_views> views_;
    std::unique_ptr<window_downloads> downloads_;
    std::unique_ptr<refresh_control> refresh_;
    std::unique_ptr<saved_links> links_;
    std::unique_ptr<feed_list_commands> feed_commands_;
    std::unique_ptr<feed_discovery> discovery_;
    std::unique_ptr<options_command> options_;
    // Folder sums and feed counts taken again after feeds came, went or moved.
    std::unique_ptr<unread_counts_watch> counts_watch_;
    // The feed list and the selected node's place written within a second of a change.
    std::unique_ptr<list_autosave> list_saver_;
    std::unique_ptr<sync::sync_runner> sync_;
    // A sync was asked for while one ran (a refresh's end, the command): it runs at the
    // first tick after that one ended.
    bool sync_again_ = false;
    // The failure the last sync left in the status bar, cleared by one that works.
    std::string sync_failure_shown_;
    std::vector<command> commands_;
    item_finder finder_;
    // Read marks were made since the saved searches were last counted.
    bool searches_stale_ = false;

    bool offline_ = false;
    bool auto_expand_ = false;
    bool search_running_ = false;
    bool searching_ = false;
    std::optional<search_query> last_search_;
};

} // namespace orvik
