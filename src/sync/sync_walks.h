#pragma once
// Walks over the pages of a server's views, bounded, and several at once over sessions of
// their own.

#include "sync/ttrss_client.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik::sync {

// How far one walk over a view's pages may go.
struct walk_bounds {
    std::size_t articles;
    std::chrono::steady_clock::time_point until;
};

struct walk {
    std::vector<headline> articles;
    bool whole = true; // false: a bound ended it before the view did
};

// Every article of a feed's view, each once, in pages overlapping to catch articles that
// moved between two queries. A page that brings nothing new ends the walk; so do the bounds,
// and the walk is not whole then.
walk all_pages(ttrss_client& client, std::int64_t feed, view_mode mode, std::int64_t since_id,
               const walk_bounds& bounds);

// Runs the calls at once, the first on `client` and each other one on a session of its own;
// the first failure is thrown once all have ended.
void at_once(ttrss_client& client, const std::vector<std::function<void(ttrss_client&)>>& calls);

// A feed's walk: its articles, or why it failed.
struct feed_walk {
    std::optional<std::vector<headline>> articles;
    std::string failure;
};

// The feeds' pages fetched over `connections` sessions at once. A feed the server answers
// with an error of its own, or whose pages a bound ended, fails alone; a server that stops
// answering fails them all (thrown).
std::vector<feed_walk> fetch_feeds(ttrss_client& client, const std::vector<std::int64_t>& feeds,
                                   view_mode mode, std::int64_t since_id, int connections,
                                   const walk_bounds& bounds);

} // namespace orvik::sync
