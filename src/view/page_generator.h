#pragma once
// Every page generator of the program is made here, so that the worker's, the window's
// and the regeneration's pages look alike.

#include "core/settings.h"
#include "view/rss2html.h"

#include <string>

namespace orvik {

// Sets the program directory, the user's style sheet when styles are on and the user's
// template when templates are on and the file exists. Reads `values` as they are: the
// caller holds the settings lock where other threads may change them.
void configure_page_generator(rss2html& generator, const settings& values,
                              const std::string& program_dir);

} // namespace orvik
