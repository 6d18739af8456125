#pragma once
// The program-wide objects of the run, created before the main window and destroyed
// after it, in reverse order. The core objects (file names, settings, directories) come
// from the application core; the objects of the higher subsystems join them here.

#include "app/program.h"
#include "feeds/opml2tree.h"

namespace orvik {

struct program_wide_objects {
    program_objects core;
    opml2tree feed_list;
    opml2tree link_list;
    // The news list filler, the shared page generator, the worker pool, pool_ref and the
    // navigation history join here as the window comes to use them.
};

} // namespace orvik
