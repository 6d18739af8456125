#pragma once
// The feeds behind an address as people type or drop one: the address itself when it is a
// feed, else the feeds its page declares, else a feed at one of the places sites usually
// keep one. Blocking: run it off the main thread. Thread-safe (each call its own transfer).

#include "content/feed_links.h"
#include "core/settings.h"

#include <string>
#include <vector>

namespace orvik {

// The transfer's limits and proxy, as downloads take them from the settings.
struct finder_limits {
    long timeout_ms = 60000;
    std::size_t max_body_bytes = 16u << 20;
    std::string proxy_host; // empty: none
    int proxy_port = 0;
    std::string proxy_user, proxy_password;
};
finder_limits finder_limits_from(const settings& values);

// Where sites keep a feed they do not declare, tried in this order against the site's root.
inline constexpr const char* usual_feed_places[] = {"/feed",     "/rss",       "/rss.xml",
                                                    "/atom.xml", "/index.xml", "/feed.xml"};

struct found_feeds {
    enum class kind {
        feed,    // the address is a feed: one link, its channel's title and the address
        links,   // the page declares these feeds (absolute where they could be resolved)
        guessed, // the page declares none; these usual places answered as feeds
        none,    // nothing found
        failed,  // the address could not be fetched; `message` says why
    };
    kind outcome = kind::none;
    std::vector<feed_link> links; // texts in windows-1251
    std::string message;
};

// `address` as the feed dialog takes addresses (feed_address_of), windows-1251.
found_feeds find_feeds(const std::string& address, const finder_limits& limits);

} // namespace orvik
