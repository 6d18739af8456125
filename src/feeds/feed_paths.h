#pragma once
// Where a feed's downloaded document and its generated page are stored. The directories
// can be changed while the program runs (the options dialog); every copy of a feed_paths
// made from the same one sees the change, workers included.

#include "feeds/feed.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace orvik {

class feed_paths {
public:
    feed_paths() : feed_paths("", "") {}
    // Each directory ends in "/" (or is empty).
    feed_paths(std::string feeds_dir, std::string pages_dir);

    std::string feeds_dir() const;
    std::string pages_dir() const;
    // For this object and every copy of it.
    void change(std::string feeds_dir, std::string pages_dir);

    // From the address as the record stores it (references not yet decoded).
    std::string document_path(std::string_view stored_address) const;
    std::string page_path(std::string_view stored_address) const;
    std::string document_path(const feed_t& feed) const;
    std::string page_path(const feed_t& feed) const;

private:
    struct directories {
        mutable std::mutex lock;
        std::string feeds;
        std::string pages;
    };
    std::shared_ptr<directories> dirs_;
};

} // namespace orvik
