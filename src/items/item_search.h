#pragma once
// Finding kept items through the search index (see search_query.h for what a query means).
// The index gives candidates: the items holding every wanted word and none of the excluded,
// case and diacritics aside. The store's find_items and match_count run these on its
// reading connection.

#include "items/search_query.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvik::items {

class database;
struct item_counts;

struct search_options {
    // Only items the feed's last download brought.
    bool fresh_only = false;
    // Only the items of these feeds (their stable identities); nothing: of every feed.
    std::optional<std::vector<std::string>> feeds;
    // The wanted words and phrases as typed, in their case, in the title, description,
    // author or category.
    bool match_case = false;
    // Of the candidates, newest first, those after the first `offset`, at most `limit` (0:
    // all of them).
    std::size_t offset = 0;
    std::size_t limit = 0;
};

struct item_candidate {
    std::string feed;
    std::uint64_t key = 0;
    bool operator==(const item_candidate&) const = default;
};

struct found_candidates {
    // The page's candidates newest first: those a feed brought last, of one download in
    // document order.
    std::vector<item_candidate> items;
    // Every candidate the options let through, on this page or not.
    std::size_t total = 0;
    query_problem problem = query_problem::none;
    // The index could not be read (damaged, or being rebuilt): nothing was looked up.
    bool index_unusable = false;
};

// The lookups on a connection to the store's file. A damaged index sets index_unusable.
found_candidates find_in_index(const database& db, const parsed_query& query,
                               const search_options& options);
struct index_count {
    std::size_t total = 0;
    std::size_t unread = 0;
    bool index_unusable = false;
};
index_count count_in_index(const database& db, const parsed_query& query,
                           const search_options& options);

} // namespace orvik::items
