#pragma once
// The colours a page template gives the news list and the feed tree.

#include "view/rss2html.h"

namespace orvik {

class settings;

// When windows.news_list.htmlcolors is on and the generator's template set a background
// colour, stores its light, dark and text colours into the news list and tree settings.
// Returns whether it did. The caller holds the settings lock.
bool apply_template_colors(const rss2html& generator, orvik::settings& settings);

// The list and tree colours that the template of `former` gave (and still stand as it gave
// them) go back to the desktop's: for a template switched off or replaced by one without
// colours. The caller holds the settings lock.
void drop_template_colors(const rss2html& former, orvik::settings& settings);

} // namespace orvik
