#pragma once
// Where a feed's downloaded document and its generated page are stored.

#include "feeds/feed.h"

#include <string>
#include <string_view>

namespace orvik {

struct feed_paths {
    std::string feeds_dir; // each ends in "/"
    std::string pages_dir;

    // From the address as the record stores it (references not yet decoded).
    std::string document_path(std::string_view stored_address) const;
    std::string page_path(std::string_view stored_address) const;
    std::string document_path(const feed_t& feed) const;
    std::string page_path(const feed_t& feed) const;
};

} // namespace orvik
