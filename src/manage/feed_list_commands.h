#pragma once
// The commands that edit the feed list from the tree: new feed and folder through the feed
// dialog, properties, deletion, pausing, sorting, clearing marks, and opening, exporting
// and saving list files. Each works on the list and its tree and asks the user through the
// desktop and the feed dialog. Main thread only.

#include "core/locking.h"
#include "feeds/feed_paths.h"
#include "feeds/opml2tree.h"
#include "manage/feed_form.h"
#include "net/thread_pool.h"
#include "platform/connection_check.h"
#include "platform/desktop.h"
#include "platform/tree_view.h"

#include <functional>
#include <string>

namespace orvik {

class read_state;
namespace items {
class item_store;
}

struct feed_list_parts {
    platform::tree_view* tree = nullptr;  // required
    opml2tree* feed_list = nullptr;       // required, attached to `tree`
    opml2tree* link_list = nullptr;       // saved by save() too, when set
    platform::desktop* desktop = nullptr; // required
    feed_dialog* dialog = nullptr;        // required
    // Queued feeds are taken out before deletion, a feed being downloaded is not deleted,
    // and a new feed is downloaded at once. Null: no downloads.
    lock_ref<thread_pool> pool{nullptr, nullptr};
    const platform::connection_check* connection = nullptr; // null: always connected
    feed_paths paths;
    read_state* reading = nullptr; // a deleted feed's read marks are forgotten; null: none kept
    items::item_store* items = nullptr; // a deleted feed's kept items go too; null: none kept
    std::function<void(int panel, const std::string& text)> status; // null: not shown
    // A line the delete question adds when the deletion reaches further (a server the
    // list is kept in step with); "" or null: nothing.
    std::function<std::string()> delete_note;
    // Told the addresses of the feeds a deletion took, after it. Null: nobody.
    std::function<void(const std::vector<std::string>& addresses)> feeds_deleted;
    // Told the file the user opened as the feed list, to start with it next time too; false
    // when that could not be kept. Null: it is the list of this run only.
    std::function<bool(const std::string& path)> list_chosen;
};

class feed_list_commands {
public:
    explicit feed_list_commands(feed_list_parts parts);

    // The dialog's fields. Each command starts them afresh: nothing of one feed, least of
    // all its login or schedule, is offered for the next.
    feed_form& form() { return form_; }

    // "Новый канал": an address from the clipboard when it holds one, then the insertion.
    platform::tree_node* new_feed();
    // "Новый каталог": the insertion with the address field off.
    platform::tree_node* new_folder();
    // A feed found somewhere: the dialog with its title, address and description (not the
    // clipboard's address).
    platform::tree_node* new_feed_with(const std::string& title, const std::string& address,
                                       const std::string& description = {});
    // A text dropped on the tree: the insertion with that address.
    platform::tree_node* add_feed_from_address(const std::string& address);
    // The dialog and, when confirmed, the new node (after the duplicate question), placed
    // in the chosen folder; the list is saved. The new node, or null.
    platform::tree_node* insert_via_dialog();
    // The selected node's properties (a folder's: its name and its feeds' schedule); false
    // when nothing changed.
    bool show_properties();
    // Asks once, then deletes the selected nodes with everything below them and the nodes'
    // stored documents and pages; nothing when one of them is being downloaded. The node
    // left next to the last one deleted is selected. False when nothing was deleted.
    bool delete_selected();
    // Pauses or resumes the selected node (a folder: each feed below it).
    void change_state();
    // Every level in alphabetical order of the captions; the list is not marked modified.
    void sort();
    // Captions without new-item counters; feeds marked updated show plain again.
    void clear_marking();
    // Asks first, saves the current list when modified, then shows the chosen file, which
    // stays the feed list at the next start (list_chosen). The file is written only once the
    // list changes, in its own encoding and OPML version and with the attributes other
    // readers keep. False when nothing was opened.
    bool open_feed_list();
    // Saves the current list when modified, then shows the list of `path` in its place. Says
    // why and keeps the current list when it could not be saved or feeds are downloading
    // (the workers hold its nodes). False then.
    bool replace_feed_list(const std::string& path);
    // Writes the list to a chosen file; the list's own file and modified flag stay.
    bool export_feed_list(bool utf8);
    // Saves the lists that changed, telling the result in status panel 1.
    bool save();

private:
    void clear_feed_fields();
    platform::tree_node* add_feed(const std::string& title, const std::string& address,
                                  const std::string& description);
    void fill_folders(platform::tree_node*& candidate);
    platform::tree_node* find_folder(const std::string& title) const;
    platform::tree_node* place(std::unique_ptr<feed_t> record, platform::tree_node* candidate);
    bool ask_duplicates(const std::string& address);
    bool bad_schedule(std::string& interval);
    bool bad_address();
    // A new feed's address left empty: says so.
    bool empty_address();
    bool folder_properties(platform::tree_node& node, feed_t& record);
    // The interval of the node's record and of every record below it.
    void set_interval_below(platform::tree_node& node, const std::string& interval);
    bool busy_below(platform::tree_node& node);
    // Deletes the node and its subtree; the addresses of the feeds it took join `deleted`.
    // `keep_starred`: the starred items of its feeds are set apart first (set_starred_apart).
    void delete_node(platform::tree_node& node, std::vector<std::string>& deleted,
                     bool keep_starred);
    // How many items of the feeds of `nodes` and below them are starred.
    int starred_below(const std::vector<platform::tree_node*>& nodes) const;
    void save_after_insert();
    void status(int panel, const std::string& text);

    feed_list_parts parts_;
    feed_form form_;
};

} // namespace orvik
