#pragma once
// The reading path of the main window: showing the selected tree node (its page in the
// main view, its items in the news list), showing an item by jumping to its anchor,
// marking items read, walking from item to item and feed to feed, going back through the
// history, sorting and colouring the list, and the mouse and keys of tree and list.
// It follows the tree's and the list's selection itself. Main thread only.

#include "browse/browse_parts.h"
#include "browse/history.h"
#include "browse/news_list_reader.h"
#include "browse/page_tabs.h"
#include "content/channel.h"
#include "content/date_time.h"
#include "feeds/feed.h"
#include "items/kept_document.h"
#include "reading/read_state.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvik {

class feed_viewer {
public:
    // Watches the tree and the list until destroyed; `tabs` must outlive the viewer.
    feed_viewer(const browse_parts& parts, page_tabs& tabs);
    ~feed_viewer();
    feed_viewer(const feed_viewer&) = delete;
    feed_viewer& operator=(const feed_viewer&) = delete;

    // Shows a node; `record` puts it into the history. Failures say "Error: TV1C". A folder
    // shows the items of every feed below it, newest first, as one list and one page.
    void show_node(platform::tree_node* node, bool record);
    // Shows the one selected row of the list by its anchor in the feed page.
    void show_item(bool record);
    // Fills the list from the node's stored document. Failures say "Error: UNL".
    void fill_news_list(platform::tree_node& node, const channel_t* parsed = nullptr);
    // A long document's list, read on a thread of its own and shown a slice at a time,
    // filled at once now; nothing when none is being filled.
    void finish_filling();
    bool filling() const { return pending_fill_.has_value(); }
    // A download of the feed on display finished: refill the list and show the new page.
    void show_updated_page(platform::tree_node& node, const std::string& page_path,
                           const channel_t* parsed = nullptr);
    // A download of the feed on display ended without a new page (failed or unchanged):
    // the page that said it was being updated gives way to what there is, the previous page
    // or why the feed failed.
    void show_stored_page(platform::tree_node& node);
    // The next display of any node navigates and fills again.
    void reset_view_markers();
    // `count` nodes were put above every other at the top of the tree: what the list and
    // the page show keeps its marker.
    void nodes_added_above(int count);
    // A folder on display, none of its rows picked, is shown anew with its feeds' items as
    // they are stored now (a refresh ended); a picked row stays where the user is reading.
    void show_folder_again();
    // The stored pages were made again (another template, style or the rebuild commands):
    // the main view, when it shows the selected feed's page, loads it again; any other node
    // is shown anew at its next display.
    void show_remade_page();

    // The selected rows' links (`all`: every row), in tabs or outside.
    void view_links(bool all);
    void view_link_in_browser();
    void copy_link();
    void copy_feed_address();

    void next_item();
    void previous_item();
    void next_feed();
    void previous_feed();
    void go_back();

    // The read marks' commands; each leaves the captions, the rows' images and the feeds'
    // new-item state in step. The selected rows read, or unread again.
    void mark_selected_items(bool read);
    // The selected rows starred, or their stars taken away when all of them have one.
    void toggle_selected_stars();
    // As toggle_selected_stars for a row of the selection; for another, that row's alone.
    void toggle_stars(platform::list_item& row);
    // Every item of the selected feeds read; a selected folder: of every feed below it.
    void mark_selected_feed_read();
    // Every item of the folders holding the selected feeds (or of the selected folders)
    // read; a feed outside any folder counts as its own.
    void mark_selected_folder_read();
    void mark_all_read();
    // `changed` marks were changed in the store from elsewhere (the sync took the server's):
    // the same follow-up as after a command.
    void marks_changed(long changed);
    // Selects the next unread item: after the focused row of the feed on display, else the
    // first of the next feed in tree order that has one (around the end back to the top).
    // False when nothing is unread.
    bool next_unread_item();
    // The news list and the page hold only the items unread when they are made; an item
    // read while shown stays until then. Marking a feed, a folder or everything read makes
    // them again.
    void set_only_unread(bool only);
    bool only_unread() const { return only_unread_; }

    void sort_by_column(std::size_t column);
    // Negative when row a goes first under the current sort.
    int compare_rows(const platform::list_item& a, const platform::list_item& b) const;

    void choose_light_color();
    void choose_dark_color();
    void default_colors();
    // Applies the stored colours (a missing one takes its default) to list and tree.
    void apply_colors();

    // Shows or hides the news list, by the enlarged view's own setting while that is on;
    // the result is whether it is shown now.
    bool toggle_list();
    void set_enlarged(bool enlarged) { enlarged_ = enlarged; }
    // While set, a selection is shown at once instead of once it has settled: the start's
    // own selection has no run of keys to wait for.
    void set_showing_at_once(bool at_once) { showing_at_once_ = at_once; }
    // The list, shown again, takes the items of the selected node when it was hidden
    // while another node was picked.
    void fill_list_if_behind(bool record);
    // The selected item's anchor set again on tab 0, so that it stays in sight when the
    // layout changed.
    void keep_item_in_sight();

    // Mouse and keys of the tree and the list.
    void tree_hovered(platform::tree_node* node);
    // The middle button pauses or resumes the feed (a folder: each feed below it).
    void tree_middle_clicked(platform::tree_node& node);
    void list_hovered(platform::list_item* row);
    void list_middle_button(platform::list_item* row, bool pressed);
    void list_enter(bool ctrl_held);

    void set_offline_mode(bool offline);
    bool offline_mode() const { return offline_; }

    int view_marker() const { return tabs_.view_tag(*parts_.main_view); }
    int list_marker() const { return parts_.list->tag(); }

private:
    void toggle_stars(const std::vector<platform::list_item*>& rows);
    void item_views_changed();
    // Follow the selection of the tree (after the window let it settle) and the list, and
    // forget rows and nodes that go.
    struct tree_watch : platform::tree_observer {
        feed_viewer* viewer;
        void selection_changed() override { viewer->tree_selection_changed(); }
        void node_removing(platform::tree_node& node) override;
    };
    struct list_watch : platform::list_observer {
        feed_viewer* viewer;
        void selection_changed() override { viewer->show_item(viewer->recording_rows_); }
        void rows_removing(std::size_t, std::size_t) override { viewer->hovered_row_ = nullptr; }
    };

    void tree_selection_changed();
    void show_node_steps(platform::tree_node* node, bool record);
    // `redraw`: navigate and fill even when the markers name this node.
    void show_feed_page(platform::tree_node& node, feed_t& record, bool redraw);
    // The page and the news list of show_feed_page, without the captions.
    void show_feed_contents(platform::tree_node& node, feed_t& record, bool redraw);
    // The time-out a download gets now, as a failed feed's page says it.
    std::string waiting_note() const;
    void set_view_marker(int marker) { tabs_.set_view_tag(*parts_.main_view, marker); }
    void record_place(const platform::tree_node& node, int row);
    void select_row(platform::list_item& row);
    void walk_feeds(bool forward);
    void mark_read(platform::list_item& row, platform::tree_node& node);
    // The row's item as the read marks have it; unknown without marks.
    item_mark row_mark(const platform::list_item& row, const feed_t& feed) const;
    // The read marks changed for many items: the rows of the feed on display and the
    // new-item state of feeds with nothing unread follow.
    // `refill`: with only the unread shown, the list and the page are made again.
    void after_marking(long marked, bool refill);
    // The node shown anew, list and page made again.
    void show_again(platform::tree_node& node);

    // A folder's items (feed_viewer_folders.cpp).
    void show_folder(platform::tree_node& node, const feed_t& folder);
    bool showing_folder() const { return !folder_keys_.empty(); }
    // The read marks' name of the feed of item `number` of the list: the shown feed's, or in
    // a folder's list the item's own feed's.
    std::string item_key(const feed_t& shown, std::intptr_t number) const;
    // The tree node of that feed; null when it is gone.
    platform::tree_node* item_feed_node(platform::tree_node& shown, std::intptr_t number) const;
    // The address that brings item `number` into view on the page shown.
    std::string item_address(const feed_t& shown, std::intptr_t number) const;
    // With only the unread shown, the feed's page made of its unread items and written into
    // the main view; false when the stored page is to be shown as it is.
    bool show_unread_page(const feed_t& feed);
    // The channel's page, its items anchored by `numbers`, written into the main view.
    void write_items_page(channel_t channel, std::vector<std::size_t> numbers);
    // The unread counts of the feed shown, or of every feed of a folder's list.
    void show_unread_counts_of_list(platform::tree_node& shown);
    bool list_shows(const platform::tree_node& node) const;
    bool sorting_by_date() const;
    int compare_item_dates(const platform::list_item& a, const platform::list_item& b) const;
    // The rows' images and the feed's unread count from the read marks.
    void show_read_marks(platform::tree_node& node, const feed_t& feed);
    std::string row_link(const platform::list_item& row) const;
    // False when the browser could not open it (reported).
    bool open_row_link(const platform::list_item& row);
    void paint_list();

    // As fill_news_list; a long document (with a dispatcher) read on the reader's thread
    // and its rows added a slice at a time, each slice short enough to keep the window
    // answering.
    void fill_news_list_soon(platform::tree_node& node);
    void list_loaded(int generation, std::shared_ptr<rss2list> loaded);
    // Adds the next rows of the pending fill: for a moment, or `all` of them.
    void add_list_slice(int generation, bool all);
    // The pending fill still belongs to the list: its node, the list's node and rows as it
    // left them.
    bool fill_wanted(int generation) const;
    void cancel_filling();
    // A feed whose count disagrees with the rows of its document takes theirs.
    void correct_count(platform::tree_node& node, feed_t& feed, std::size_t rows);
    // The row's image from the read marks; false when the list leaves the row out.
    bool mark_new_row(const std::string& key, std::intptr_t number, int& image) const;
    // The end of a filling: the rows sorted when the settings say so.
    void sort_if_wanted();

    browse_parts parts_;
    page_tabs& tabs_;
    tree_watch tree_watch_;
    list_watch list_watch_;
    history_t history_;
    std::size_t sort_column_ = 0;
    int sort_direction_ = 1;
    // While the list is sorted by date: the date each item of the list's document stands
    // at, by item number.
    std::vector<std::optional<date_time>> item_dates_;
    bool offline_ = false;
    bool enlarged_ = false;
    bool recording_rows_ = true;
    // The main view holds the page of a feed being updated.
    bool updating_shown_ = false;
    bool showing_at_once_ = false;
    bool only_unread_ = false;
    // While the list shows a folder's items: by item number - 1, the node of each item's
    // feed and that feed's read marks' name.
    std::vector<platform::node_handle> folder_feed_nodes_;
    std::vector<std::string> folder_keys_;
    platform::node_handle hovered_node_ = 0;
    platform::list_item* hovered_row_ = nullptr;

    struct pending_fill {
        int generation = 0;
        platform::node_handle node = 0;
        int position = -1;
        std::size_t next = 0; // the next prepared row
        std::size_t rows = 0; // the list's rows when the last slice ended
        bool taken = false;   // the filler holds the document read
        // How the store has the feed's items, when it keeps some that left the document.
        std::shared_ptr<std::unordered_map<std::uint64_t, items::item_status>> statuses;
    };
    std::optional<pending_fill> pending_fill_;
    int fill_generation_ = 0;
    // Slices posted to the dispatcher run only while the viewer lives.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::unique_ptr<news_list_reader> reader_;
};

} // namespace orvik
