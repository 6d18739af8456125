#include "feeds/feed_paths.h"

#include "content/file_names.h"

namespace orvik {

feed_paths::feed_paths(std::string feeds_dir, std::string pages_dir)
    : dirs_(std::make_shared<directories>()) {
    dirs_->feeds = std::move(feeds_dir);
    dirs_->pages = std::move(pages_dir);
}

std::string feed_paths::feeds_dir() const {
    std::lock_guard guard(dirs_->lock);
    return dirs_->feeds;
}

std::string feed_paths::pages_dir() const {
    std::lock_guard guard(dirs_->lock);
    return dirs_->pages;
}

void feed_paths::change(std::string feeds_dir, std::string pages_dir) {
    std::lock_guard guard(dirs_->lock);
    dirs_->feeds = std::move(feeds_dir);
    dirs_->pages = std::move(pages_dir);
}

std::string feed_paths::document_path(std::string_view stored_address) const {
    return feeds_dir() + document_file_name(stored_address);
}

std::string feed_paths::page_path(std::string_view stored_address) const {
    return pages_dir() + page_file_name(stored_address);
}

std::string feed_paths::document_path(const feed_t& feed) const {
    return document_path(feed.xmlUrl.value());
}

std::string feed_paths::page_path(const feed_t& feed) const {
    return page_path(feed.xmlUrl.value());
}

} // namespace orvik
