#pragma once
// The searches over the stored documents of the subscribed feeds. One marks every match
// and puts the newest items first; the other numbers the matching items in tree and
// document order and writes its page to "search.html". Main thread only (they walk the
// feed tree); between feeds the hooks let the window stay responsive or stop a search.

#include "content/channel.h"
#include "feeds/feed.h"
#include "platform/tree_view.h"
#include "reading/read_state.h"
#include "view/rss2html.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

// A broad query finds tens of thousands of items; a page of them all would take the web
// engine seconds to show.
inline constexpr std::size_t default_search_page_size = 500;

// The address of the result page's link to the next matches.
inline constexpr std::string_view next_results_address = "feed://next";
namespace items {
class item_store;
}

struct search_query {
    std::string text; // windows-1251, as typed
    bool match_case = false;
    // Only feeds that are updated in this run (and, for the marked search, only new items).
    bool new_only = false;
    // Only feeds that are selected or lie in a selected folder.
    bool selected_only = false;
    // With new_only, for the marked search: every feed is read, its new items those its last
    // download brought, whenever that ran (a tool that downloads nothing itself).
    bool new_since_any_run = false;
    // The marked search's page holds this many of the newest matches (0: all of them),
    // after passing over the `skip` newest.
    std::size_t page_size = default_search_page_size;
    std::size_t skip = 0;
    // The dialog was left to keep the query as a saved search, not to run it now.
    bool save_as_folder = false;
};

struct search_hooks {
    // Status bar panel 0, 1 or 2 gets a text.
    std::function<void(int panel, const std::string& text)> show_status;
    // Called before each feed, so that the window stays responsive.
    std::function<void()> process_messages;
    // Asked before each feed; false ends the search with the items found so far.
    std::function<bool()> keep_going;
    // The read marks, which know what each feed's last download brought: the new items the
    // marked search keeps with new_only. Without them, or for a feed they do not know, new
    // is what is dated after the feed's last visit or has a date that cannot be read.
    const read_state* reading = nullptr;
    // The items kept after they left their feeds: searched after each document's own (by
    // the marked search unless it wants only new items, and by the numbered one). Null:
    // documents only.
    const items::item_store* items = nullptr;
};

// The position of `query` in `text`, or npos; unless the case must match, `query` is lower
// case and a lower-cased copy of the text is searched (made in `scratch`).
size_t find_query(std::string_view text, const std::string& query, bool match_case,
                  std::string& scratch);

// Finds a query in the texts of a document as the searches see them: converted from the
// document's encoding ("utf-8" and "koi8-r"; others as they are) to windows-1251 and,
// unless the case must match, lower-cased. Texts that hold no match are not converted.
class search_matcher {
public:
    explicit search_matcher(const search_query& query);
    // The query as it is looked for (lower case unless the case must match).
    const std::string& query_text() const { return query_; }
    bool holds(std::string_view text, std::string_view encoding);

private:
    std::string query_;
    bool match_case_;
    // The query in UTF-8, when UTF-8 texts can be searched without their conversion.
    std::optional<std::string> utf8_query_;
    std::string scratch_;
};

// The opening of the span that marks a match.
extern const std::string search_mark_open;

// Whether the feed of this node is read by a search: a feed (not a folder) that is not
// paused, updated in this run when new_only asks it (the numbered search wants new items
// on display), and selected or below a selected node when selected_only asks it.
bool is_searched(const platform::tree_node& node, const search_query& query, bool numbered);

// Calls `visit` for each feed a search reads, in tree order. Before each node the hooks
// process messages and are asked whether to go on; nodes are looked up again by handle
// then, so a node removed meanwhile is skipped. Status panel 0 names each feed.
void for_each_searched_feed(const platform::tree_view& tree, const search_query& query,
                            bool numbered, const search_hooks& hooks,
                            const std::function<void(platform::tree_node&, feed_t&)>& visit);

// The marked search: every item whose title or description holds the query, converted to
// windows-1251 and made page markup (render with item_fields::page_markup), its
// matches marked where the page shows text and its author made a "feed://N" link naming
// the feed's node; newest first. The marks are bounded per item and per page (see
// search_marks.h); when some match went unmarked, the description says so. An empty query
// finds every item and marks nothing. The channel's title and description name the query
// (escaped, so the page shows it as text); it has no encoding. Only the page the query
// asks for (page_size, skip) is kept and made for the page; when more matches follow, the
// description says how many, with a link to next_results_address.
channel_t search_news(const platform::tree_view& tree, const std::string& feeds_dir,
                      const search_query& query, const search_hooks& hooks = {});

// search_news rendered by `generator`, which calls the hooks' process_messages while it
// makes the page: nothing those messages run may use that generator. Returns the page.
const std::string& render_news_search(rss2html& generator, const platform::tree_view& tree,
                                      const std::string& feeds_dir, const search_query& query,
                                      const search_hooks& hooks = {});

struct numbered_search_result {
    int found = 0;
    // The page was written to the pages directory.
    bool written = false;
    std::string page_path;
};

// The numbered search: the matching items of each feed, their titles prefixed "[n] ",
// rendered by `generator` (as for render_news_search) as a windows-1251 page that is
// written to pages_dir + "search.html" (the page text stays in the generator's output).
numbered_search_result search_news_numbered(rss2html& generator, const platform::tree_view& tree,
                                            const std::string& feeds_dir,
                                            const std::string& pages_dir, const search_query& query,
                                            const search_hooks& hooks = {});

// The query as a page field holds it so that the page shows it as text, whether the
// channel goes to the generator as parsed or as page markup.
std::string query_page_text(const std::string& query);

// "Время: " and the seconds in the program's decimal form ("1,234"), " сек.".
std::string elapsed_text(long long milliseconds);

} // namespace orvik
