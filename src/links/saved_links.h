#pragma once
// The saved links: web addresses kept for later in a second feed list (`link_list`), shown
// in a tree of their own and downloaded by the same workers as feeds, so that a saved page
// can be read without a connection. Every change is saved at once, through a temporary
// file and a rename. Main thread only.

#include "core/locking.h"
#include "feeds/feed_paths.h"
#include "feeds/opml2tree.h"
#include "net/thread_pool.h"
#include "platform/desktop.h"
#include "platform/list_view.h"
#include "platform/tree_view.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvik {

struct links_parts {
    opml2tree* link_list = nullptr;       // required
    platform::tree_view* tree = nullptr;  // the links tree; required
    platform::desktop* desktop = nullptr; // required
    lock_ref<thread_pool> pool{nullptr, nullptr};
    feed_paths paths;
    // Opens an address the usual way (a background tab, or the desktop when external
    // opening is on) with a caption.
    std::function<void(const std::string& address, const std::string& caption)> open;
};

class saved_links {
public:
    explicit saved_links(links_parts parts);

    // Binds the list to the tree and fills it, once; the commands below do it themselves.
    void attach();
    bool attached() const { return attached_; }

    // Saves the link of the one selected row of the news list (`links` is the news list's
    // link table: entry N-1 is item N's address and title). False when there is not exactly
    // one selected row or its item has no entry.
    bool save_news_item(const platform::list_view& list,
                        const std::vector<std::pair<std::string, std::string>>& links);
    // A new link at the end; both texts as shown to the user (they are stored escaped).
    void save_link(const std::string& title, const std::string& address);
    // A dropped or pasted text: an http or https address becomes a link titled with
    // itself; anything else is refused with a message. False when refused.
    bool add_link(const std::string& text);
    // add_link with the clipboard's text; an empty clipboard does nothing.
    bool paste();

    // The selected link and its downloaded files go; no confirmation. A link being
    // downloaded stays (said to the user).
    void delete_selected();
    // Asks first; then every link and its downloaded files go. True when cleared.
    bool clear();

    void open_selected();
    void open_all();
    void copy_selected();
    void copy_all();
    // Queues the selected link (or nothing) and starts the workers.
    void download_selected();
    // Queues every link that is not queued, downloading or paused and starts the workers.
    void download_all();
    // Opens the page a download made of the selected link, when there is one.
    void show_file();
    void show_all_files();

    // Writes the links to `path` in the windows-1251 form; the list's own file and its
    // modified flag stay as they were. False (reported) when the write failed.
    bool export_to(const std::string& path);
    // export_to a file the user chooses.
    void export_with_dialog();
    // Replaces the links with those of `path`, which becomes the list's own file. A file that
    // cannot be read whole is reported and the links in memory are kept.
    bool open_file(const std::string& path);
    void open_with_dialog();

    // Saves the list when it changed; a failure is reported and the links stay in memory
    // with the modified flag set, to be saved by the next change or at the end.
    bool save();

    // The address of the node's link as stored, or "" for none.
    static std::string stored_address(const platform::tree_node* node);

private:
    void changed();
    void delete_files(const platform::tree_node& node) const;
    // True (said to the user) when one of the nodes is being downloaded; otherwise takes
    // them out of the queue.
    bool refuse_while_downloading(const std::vector<platform::tree_node*>& nodes);
    void enqueue_and_start(const std::vector<platform::tree_node*>& nodes);
    std::string title_of(const platform::tree_node& node) const;

    links_parts parts_;
    bool attached_ = false;
};

// Whether the text is an address the program may fetch (http or https, with a host).
bool is_web_address(const std::string& text);

} // namespace orvik
