#pragma once
// Where a feed's downloaded document and its generated page are stored. The directories
// can be changed while the program runs (the options dialog); every copy of a feed_paths
// made from the same one sees the change, workers included.
//
// The files are named after the feed's address (url_to_file_name). Where two feeds of a
// list would get one name ("feed?x=1" and "feed/x=1", or one address with two logins),
// the later one in list order carries a suffix in its record (fileSuffix), kept in the
// list file so that the choice holds in every run. The suffixes are given on the main
// thread; a worker gets the name in its download request.

#include "feeds/feed.h"
#include "platform/tree_view.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace orvik {

// The base name of the feed's files, from its address and its suffix.
std::string feed_file_name(const feed_t& feed);
std::string document_file_name(const feed_t& feed);
std::string page_file_name(const feed_t& feed);

// Gives every feed of the tree files of its own, in list order: a feed keeps the name it
// has unless an earlier feed has it already, and then gets a new suffix. For a list just
// read; true when a suffix was given or dropped, so that the list is worth saving.
bool settle_file_names(platform::tree_view& tree);
// For a feed that joined the tree or got another address: the name of its address when no
// other feed of the tree has it, else a new suffix; it never takes another feed's files.
// True when its suffix changed. A feed without an identity gets one first, unique in the
// tree (a new feed: the base name its files have then).
bool settle_file_name(platform::tree_node& node);
// settle_file_name against `taken`, the file names of the tree's other feeds, for a caller
// that adds many feeds at once; the node's name joins `taken`.
bool settle_file_name(platform::tree_node& node, std::unordered_set<std::string>& taken);

class feed_paths;

// Renames the document and page named `from` to the names `to`, each only when it exists
// and nothing has the new name yet; false when a rename failed.
bool move_feed_files(const feed_paths& paths, std::string_view from, std::string_view to);

// The feed's stable identity: its feedId, else the base name of its files.
std::string feed_identity(const feed_t& feed);
// Gives every feed of the tree without an identity the one feed_identity gives it now (the
// base name of its files, made unique), so that it stays when the address changes; a feed
// whose identity an earlier feed has (a list pasted twice) gets a new one. Call after
// settle_file_names. True when an identity had to change, so that the list is worth saving.
bool settle_feed_ids(platform::tree_view& tree);

class feed_paths {
public:
    feed_paths() : feed_paths("", "") {}
    // Each directory ends in "/" (or is empty).
    feed_paths(std::string feeds_dir, std::string pages_dir);

    std::string feeds_dir() const;
    std::string pages_dir() const;
    // For this object and every copy of it.
    void change(std::string feeds_dir, std::string pages_dir);

    // The files of a feed of a list (its suffix counts).
    std::string document_path(const feed_t& feed) const;
    std::string page_path(const feed_t& feed) const;
    // From a base name that feed_file_name gave.
    std::string document_path_named(std::string_view file_name) const;
    std::string page_path_named(std::string_view file_name) const;
    // From an address alone, as the record stores it (references not yet decoded): right
    // for a feed without a suffix.
    std::string document_path(std::string_view stored_address) const;
    std::string page_path(std::string_view stored_address) const;

private:
    struct directories {
        mutable std::mutex lock;
        std::string feeds;
        std::string pages;
    };
    std::shared_ptr<directories> dirs_;
};

} // namespace orvik
