#pragma once
// What the reading commands work on: the window's controls, the program's shared
// objects and directories. Everything is owned elsewhere and outlives the commands.

#include "browse/reading_window.h"
#include "core/locking.h"
#include "core/settings.h"
#include "feeds/feed_paths.h"
#include "net/thread_pool.h"
#include "platform/desktop.h"
#include "platform/dispatcher.h"
#include "platform/list_view.h"
#include "platform/tree_view.h"
#include "platform/web_view.h"

#include <functional>
#include <string>

namespace orvik {

class read_state;
class rss2html;
class rss2list;

class opml2tree;
struct item_finder;
namespace items {
class item_store;
}

struct browse_parts {
    platform::tree_view* tree = nullptr;
    platform::list_view* list = nullptr;
    platform::web_view* main_view = nullptr;
    reading_window* window = nullptr;
    platform::desktop* desktop = nullptr;
    opml2tree* feed_list = nullptr; // marked modified by the pause toggle
    sh_lock_ptr<settings> app_settings;
    rss2list* news_list_filler = nullptr;
    rss2html* page_generator = nullptr; // the shared one
    read_state* reading = nullptr;      // the read marks; null keeps none
    // The items kept after they left their feeds, shown after the document's own; null: none.
    items::item_store* items = nullptr; // also keeps the stars
    // What saved searches find; null: they find nothing.
    const item_finder* finder = nullptr;
    // Stars or read marks changed: the nodes listing starred and found items count again.
    // Null: nobody.
    std::function<void()> item_views_changed;
    lock_ref<thread_pool> pool{nullptr, nullptr};
    std::string program_dir; // ends in "/"
    feed_paths paths;
    const std::string* page_style = nullptr; // the user's style sheet text
    // Saves the feed list when it changed; false when that failed. Null: the list is saved
    // by whoever owns it.
    std::function<bool()> save_feed_list;
    // Runs the tree's selection report later (the window waits for the selection to
    // settle); null runs it at once.
    std::function<void(std::function<void()>)> defer;
    // A long document's news list is read on a thread of its own and shown a slice at a
    // time through it; null fills every list at once.
    platform::main_thread_dispatcher* dispatcher = nullptr;
};

} // namespace orvik
