#pragma once
// The program-wide objects of the run, created before the main window and destroyed
// after it, in reverse order. The core objects (file names, settings, directories) come
// from the application core; the objects of the higher subsystems join them here.

#include "core/program.h"
#include "feeds/opml2tree.h"
#include "net/download_worker.h"
#include "net/thread_pool.h"
#include "view/rss2html.h"
#include "view/rss2list.h"

#include <memory>

namespace orvik {

struct program_wide_objects {
    program_objects core;
    opml2tree feed_list;
    opml2tree link_list;
    rss2list news_list_filler;
    rss2html page_generator; // the shared one
    // What the workers reach of the window; the window fills it in before any worker runs.
    std::shared_ptr<download_context> downloads = std::make_shared<download_context>();
    // Its destruction stops the workers still running; the window has them end first.
    thread_pool pool{3, core.app_settings, 60000, download_worker::factory(downloads)};
};

} // namespace orvik
