#include "feeds/feed_paths.h"

#include "content/file_names.h"

namespace orvik {

std::string feed_paths::document_path(std::string_view stored_address) const {
    return feeds_dir + document_file_name(stored_address);
}

std::string feed_paths::page_path(std::string_view stored_address) const {
    return pages_dir + page_file_name(stored_address);
}

std::string feed_paths::document_path(const feed_t& feed) const {
    return document_path(feed.xmlUrl.value());
}

std::string feed_paths::page_path(const feed_t& feed) const {
    return page_path(feed.xmlUrl.value());
}

} // namespace orvik
