#pragma once
// What the feed dialog learns when a new feed's address is looked up: the address is a feed,
// or one of the feeds its page declares was taken (asked among several), or nothing came of
// it. Texts in windows-1251.

#include <functional>
#include <string>

namespace orvik {

struct looked_up_feed {
    enum class kind {
        feed,      // the address itself is a feed
        chosen,    // the page's feed in `title` and `address` (the only one, or the one chosen)
        cancelled, // the page declared several and none was chosen
        none,      // neither a feed nor a page declaring one, nor one in the usual places
        failed,    // the address could not be fetched; `message` says why
    };
    kind outcome = kind::none;
    std::string title, address, message;
};

// Looks `address` up off the main thread; `done` runs on the main thread afterwards. False,
// and nothing started, while another lookup runs or lookups cannot run.
using feed_lookup = std::function<bool(const std::string& address,
                                       std::function<void(const looked_up_feed&)> done)>;

} // namespace orvik
