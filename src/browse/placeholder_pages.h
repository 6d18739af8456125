#pragma once
// The small pages the main view shows instead of a feed's page: a feed being updated, a
// folder, a feed never downloaded, a feed whose stored document was asked for but is not
// there. Each is a centred heading under the head section of the current template.

#include <string>

namespace orvik {

class rss2html;

enum class placeholder { updating, folder, not_loaded, not_stored };

// `title` is used as stored (no entity decoding); `page_style` goes into a style element
// when not empty. `reason`, plain text, says under a feed not loaded why its last download
// failed (nothing when empty), and `note`, plain text, follows it.
std::string placeholder_page(placeholder kind, const std::string& title, rss2html& generator,
                             const std::string& page_style, const std::string& reason = {},
                             const std::string& note = {});

} // namespace orvik
