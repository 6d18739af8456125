#pragma once
// The commands that show or save something other than the selected feed's page: the feed
// list as a page (saved or in the main view), a feed's stored document, the data of a
// failed download (raw, rendered as a feed, copied), a feed text from the clipboard, and
// the help pages. Main thread only.

#include "browse/browse_parts.h"
#include "core/program.h"
#include "core/settings.h"

#include <string>

namespace orvik {

class page_tabs;

// The page of a feed document text, made by a fresh generator set up as the window's is
// (program directory, the user's style and template), in windows-1251: the page of a UTF-8, KOI8-R
// or windows-1252 document is converted.
std::string RenderFeedText(std::string text, const settings& values,
                           const std::string& program_dir);

// The bytes of a feed document held by the clipboard, whose text the desktop gives in
// windows-1251 whatever the document declares: UTF-8, with a declared encoding made
// "utf-8" to match.
std::string clipboard_document(const std::string& clipboard_text);

// Any bytes shown as plain text in a page (escaped, never markup); "" for no bytes.
std::string raw_data_page(const std::string& data);

// The feed list page for a link prefix: empty for an exported page beside the pages,
// the pages directory for the page shown by the program.
std::string feed_list_page(const browse_parts& parts, const std::string& link_prefix);

class diagnostic_views {
public:
    // `tabs` must outlive the views.
    diagnostic_views(const browse_parts& parts, page_tabs& tabs);

    // Asks for a file and writes the feed list page into it; a file that cannot be written
    // is reported. False when nothing was written.
    bool export_feed_list_page();
    void show_feed_list_page();
    // The selected feed's stored document in a tab, or a placeholder in the main view.
    void show_feed_source();
    void show_failed_data();
    void show_failed_data_as_feed();
    void copy_failed_data();
    // Nothing when the clipboard holds no text.
    void show_clipboard_feed();
    void show_help();

    // The help's first page.
    // The chosen language's help (help/en/) where it has one, else the program's own.
    std::string help_index() const;

private:
    browse_parts parts_;
    page_tabs& tabs_;
};

} // namespace orvik
