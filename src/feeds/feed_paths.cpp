#include "feeds/feed_paths.h"

#include "content/file_names.h"
#include "feeds/feed_node.h"

#include <filesystem>
#include <unordered_set>

namespace orvik {

namespace {

// Null for a folder as well as for a node without a record, so the settling functions pass over
// both.
feed_t* feed_of(platform::tree_node& node) {
    feed_t* record = record_of(node);
    return record && !is_folder(*record) ? record : nullptr;
}

// Takes the first free name among the record's suffixed ones. The attempts only run out
// for a list made to defeat the hash; the last one is kept then.
void give_new_suffix(feed_t& record, std::unordered_set<std::string>& taken) {
    constexpr unsigned attempts = 1000;
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        const std::string suffix =
            file_name_suffix(record.xmlUrl.value(), record.user.value(), attempt);
        record.fileSuffix = suffix;
        // The insert tests and reserves the name in one step: `second` is true only when the name
        // was still free.
        if (taken.insert(url_to_file_name(record.xmlUrl.value(), suffix)).second)
            return;
    }
}

// The first of `base`, "base-2", "base-3"... that no other feed has.
std::string free_identity(const std::string& base, const std::unordered_set<std::string>& taken) {
    if (!taken.count(base))
        return base;
    for (unsigned n = 2;; ++n)
        if (std::string candidate = base + "-" + std::to_string(n); !taken.count(candidate))
            return candidate;
}

} // namespace

std::string feed_identity(const feed_t& feed) {
    return feed.feedId.has_content() ? feed.feedId.value() : feed_file_name(feed);
}

bool settle_feed_ids(platform::tree_view& tree) {
    std::unordered_set<std::string> taken;
    bool changed = false;
    tree.for_each([&](platform::tree_node& node) {
        feed_t* record = feed_of(node);
        if (!record)
            return;
        const std::string identity = feed_identity(*record);
        if (taken.count(identity)) {
            changed = record->feedId.has_content();
            record->feedId = free_identity(identity, taken);
        } else if (!record->feedId.has_content()) {
            record->feedId = identity;
        }
        taken.insert(record->feedId.value());
    });
    return changed;
}

std::string feed_file_name(const feed_t& feed) {
    return url_to_file_name(feed.xmlUrl.value(), feed.fileSuffix.value());
}

std::string document_file_name(const feed_t& feed) {
    return feed_file_name(feed) + ".xml";
}

std::string page_file_name(const feed_t& feed) {
    return feed_file_name(feed) + ".html";
}

bool settle_file_names(platform::tree_view& tree) {
    std::unordered_set<std::string> taken;
    bool changed = false;
    tree.for_each([&](platform::tree_node& node) {
        feed_t* record = feed_of(node);
        if (!record)
            return;
        // A suffix of no form of ours came from elsewhere: the name ignores it, and so
        // does the list from now on.
        if (record->fileSuffix.is_set() && !is_file_name_suffix(record->fileSuffix.value())) {
            record->fileSuffix.reset();
            changed = true;
        }
        // Of two feeds with the same name, the first one's insert succeeds and its record stays as
        // it is; the second one's fails and it goes on to get a suffix.
        if (taken.insert(feed_file_name(*record)).second)
            return;
        give_new_suffix(*record, taken);
        changed = true;
    });
    return changed;
}

bool settle_file_name(platform::tree_node& node) {
    feed_t* record = feed_of(node);
    if (!record)
        return false;
    std::unordered_set<std::string> taken;
    node.tree().for_each([&](platform::tree_node& other) {
        if (const feed_t* each = feed_of(other); each && &other != &node)
            taken.insert(feed_file_name(*each));
    });
    return settle_file_name(node, taken);
}

bool settle_file_name(platform::tree_node& node, std::unordered_set<std::string>& taken) {
    feed_t* record = feed_of(node);
    if (!record)
        return false;
    const std::string before = record->fileSuffix.value();
    record->fileSuffix.reset();
    if (!taken.insert(feed_file_name(*record)).second)
        give_new_suffix(*record, taken);
    if (!record->feedId.has_content()) {
        std::unordered_set<std::string> identities;
        node.tree().for_each([&](platform::tree_node& other) {
            if (const feed_t* each = feed_of(other); each && &other != &node)
                identities.insert(feed_identity(*each));
        });
        record->feedId = free_identity(feed_file_name(*record), identities);
    }
    return record->fileSuffix.value() != before;
}

feed_paths::feed_paths(std::string feeds_dir, std::string pages_dir)
    : dirs_(std::make_shared<directories>()) {
    // No lock is needed yet, as no copy of this object can exist during construction.
    dirs_->feeds = std::move(feeds_dir);
    dirs_->pages = std::move(pages_dir);
}

// Returns a copy made under the lock; a reference would be read after the lock is released, while
// `change` may be replacing the string.
std::string feed_paths::feeds_dir() const {
    std::lock_guard guard(dirs_->lock);
    return dirs_->feeds;
}

std::string feed_paths::pages_dir() const {
    std::lock_guard guard(dirs_->lock);
    return dirs_->pages;
}

// Both directories are replaced under one hold of the lock. The getters lock separately, so two
// calls in a row may fall on either side of a change.
void feed_paths::change(std::string feeds_dir, std::string pages_dir) {
    std::lock_guard guard(dirs_->lock);
    dirs_->feeds = std::move(feeds_dir);
    dirs_->pages = std::move(pages_dir);
}

std::string feed_paths::document_path(const feed_t& feed) const {
    return document_path_named(feed_file_name(feed));
}

std::string feed_paths::page_path(const feed_t& feed) const {
    return page_path_named(feed_file_name(feed));
}

// Nothing is put between directory and name: "feeds/" and "abc" give "feeds/abc.xml".
std::string feed_paths::document_path_named(std::string_view file_name) const {
    return feeds_dir() + std::string(file_name) + ".xml";
}

std::string feed_paths::page_path_named(std::string_view file_name) const {
    return pages_dir() + std::string(file_name) + ".html";
}

std::string feed_paths::document_path(std::string_view stored_address) const {
    return feeds_dir() + document_file_name(stored_address);
}

std::string feed_paths::page_path(std::string_view stored_address) const {
    return pages_dir() + page_file_name(stored_address);
}

} // namespace orvik

namespace orvik {

bool move_feed_files(const feed_paths& paths, std::string_view from, std::string_view to) {
    bool moved = true;
    const std::pair<std::string, std::string> files[] = {
        {paths.document_path_named(from), paths.document_path_named(to)},
        {paths.page_path_named(from), paths.page_path_named(to)}};
    for (const auto& [old_path, new_path] : files) {
        std::error_code error;
        if (!std::filesystem::exists(old_path, error) || std::filesystem::exists(new_path, error))
            continue;
        std::filesystem::rename(old_path, new_path, error);
        moved = moved && !error;
    }
    return moved;
}

} // namespace orvik
