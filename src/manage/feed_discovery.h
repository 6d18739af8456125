#pragma once
// New feeds from the links a page declares: the page from a file, the clipboard or an
// address, one link straight to the feed dialog, several through a choice. Main thread only;
// an address is fetched on a thread of its own.

#include "content/feed_links.h"
#include "manage/feed_list_commands.h"
#include "net/feed_finder.h"
#include "platform/desktop.h"
#include "platform/dispatcher.h"

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace orvik {

// The extract dialog: shows the links, and the one chosen, or nothing when cancelled.
class link_chooser {
public:
    virtual ~link_chooser() = default;
    virtual std::optional<size_t> choose(const std::vector<feed_link>& links) = 0;
};

class feed_discovery {
public:
    feed_discovery(feed_list_commands& commands, platform::desktop& desktop, link_chooser& chooser)
        : commands_(commands), desktop_(desktop), chooser_(chooser) {}
    // Waits for a lookup still running (at most its transfer's time-out).
    ~feed_discovery();
    feed_discovery(const feed_discovery&) = delete;
    feed_discovery& operator=(const feed_discovery&) = delete;

    // Lets addresses be looked up: the lookup's end comes back through `dispatcher`, and
    // `limits` gives the transfer limits of the moment.
    void enable_lookups(platform::main_thread_dispatcher& dispatcher,
                        std::function<finder_limits()> limits);
    // Fetches the address off the main thread and goes on back on it: a feed goes to the
    // feed dialog, a page's feeds as the links of a page (one to the dialog, several through
    // the choice), and a page without any says so. An address that cannot be fetched goes
    // to the dialog as it is, the reason in a message first. False, and nothing started,
    // while another lookup runs or lookups are not enabled (the dialog then takes the
    // address as it is).
    bool from_address(const std::string& address);
    // Fetches `address` (as the feed dialog takes addresses) off the main thread; `done` runs
    // back on it, never after this object is gone. False, and nothing started, while another
    // lookup runs or lookups are not enabled.
    bool look_up(const std::string& address, std::function<void(const found_feeds&)> done);
    bool looking_up() const { return lookup_running_; }
    // The clipboard's text as an address when it is one, else as the page.
    platform::tree_node* from_clipboard_text();

    // Asks for an HTML file and adds one of its links; a file that cannot be read says so.
    platform::tree_node* from_file();
    // The clipboard's text as the page.
    platform::tree_node* from_clipboard();
    // No link: a message; one: the feed dialog with it; several: the choice first.
    platform::tree_node* add_one_of(const std::vector<feed_link>& links);

private:
    void found(const std::string& address, const found_feeds& result);

    feed_list_commands& commands_;
    platform::desktop& desktop_;
    link_chooser& chooser_;
    platform::main_thread_dispatcher* dispatcher_ = nullptr;
    std::function<finder_limits()> limits_;
    std::thread lookup_;
    bool lookup_running_ = false;
    // Dropped when the object goes, so that a lookup's end posted late does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvik
