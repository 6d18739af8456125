#include "items/item_search.h"

#include "items/sqlite_handles.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace orvik::items {

namespace {

struct feed_filter {
    std::unordered_map<std::int64_t, std::string> names;
    std::optional<std::unordered_set<std::int64_t>> allowed;
};

feed_filter read_feeds(const database& db, const search_options& options) {
    feed_filter feeds;
    std::optional<std::unordered_set<std::string>> wanted;
    if (options.feeds) {
        wanted.emplace(options.feeds->begin(), options.feeds->end());
        feeds.allowed.emplace();
    }
    statement rows(db, "SELECT id, name FROM feeds");
    while (rows.step()) {
        const std::int64_t id = rows.integer(0);
        std::string name = rows.text(1);
        if (wanted && wanted->count(name))
            feeds.allowed->insert(id);
        feeds.names.emplace(id, std::move(name));
    }
    return feeds;
}

struct match_row {
    std::int64_t rowid = 0;
    std::int64_t feed = 0;
    std::uint64_t key = 0;
    std::int64_t first_seen = 0;
    bool read = false;
};

// Newest first: brought last, then in the order they were taken in (a download's in its
// document's order). The position is the place in the last document, not the first.
bool goes_before(const match_row& a, const match_row& b) {
    if (a.first_seen != b.first_seen)
        return a.first_seen > b.first_seen;
    return a.rowid < b.rowid;
}

// Whether every wanted text is in one of the item's fields, in its case.
class case_check {
public:
    case_check(const database& db, const parsed_query& query)
        : texts_(db, "SELECT title, description, author, category FROM items WHERE rowid = ?"),
          wanted_(query.wanted()) {}

    bool holds(std::int64_t rowid) {
        texts_.reset();
        texts_.bind(1, rowid);
        if (!texts_.step())
            return false;
        const bool all = std::all_of(wanted_.begin(), wanted_.end(), [&](const std::string& text) {
            for (int column = 0; column < 4; ++column)
                if (texts_.text_view(column).find(text) != std::string_view::npos)
                    return true;
            return false;
        });
        texts_.reset();
        return all;
    }

private:
    statement texts_;
    std::vector<std::string> wanted_;
};

// Calls `visit` with each match the options let through, in the index's order. False when
// the index could not be read to the end, or names a row the store has not: it is out of
// step with the items.
template <class Visit>
bool walk_matches(const database& db, const parsed_query& query, const search_options& options,
                  const feed_filter& feeds, Visit visit) {
    // The index drives the join: each match's item is looked up by its row.
    statement matches(db, "SELECT items.rowid, items.feed, items.key, items.first_seen, "
                          "items.read, items.fresh FROM item_index LEFT JOIN "
                          "items ON items.rowid = item_index.rowid WHERE item_index MATCH ?");
    if (!matches)
        return false;
    matches.bind(1, query.expression);
    std::optional<case_check> in_case;
    if (options.match_case)
        in_case.emplace(db, query);
    while (matches.step()) {
        if (matches.is_null(0))
            return false;
        match_row row{matches.integer(0), matches.integer(1),
                      static_cast<std::uint64_t>(matches.integer(2)), matches.integer(3),
                      matches.integer(4) != 0};
        if (options.fresh_only && matches.integer(5) == 0)
            continue;
        if (feeds.allowed && !feeds.allowed->count(row.feed))
            continue;
        if (in_case && !in_case->holds(row.rowid))
            continue;
        visit(row);
    }
    return !matches.failed();
}

} // namespace

found_candidates find_in_index(const database& db, const parsed_query& query,
                               const search_options& options) {
    found_candidates found;
    found.problem = query.problem;
    if (query.problem != query_problem::none)
        return found;
    const feed_filter feeds = read_feeds(db, options);
    // The page's rows as a heap with the last of them on top.
    const std::size_t wanted = options.limit ? options.offset + options.limit : 0;
    std::vector<match_row> kept;
    const bool read_through = walk_matches(db, query, options, feeds, [&](const match_row& row) {
        ++found.total;
        if (wanted && kept.size() == wanted && !goes_before(row, kept.front()))
            return;
        kept.push_back(row);
        std::push_heap(kept.begin(), kept.end(), goes_before);
        if (wanted && kept.size() > wanted) {
            std::pop_heap(kept.begin(), kept.end(), goes_before);
            kept.pop_back();
        }
    });
    if (!read_through) {
        found = {};
        found.index_unusable = true;
        return found;
    }
    std::sort_heap(kept.begin(), kept.end(), goes_before);
    for (std::size_t i = std::min(options.offset, kept.size()); i < kept.size(); ++i) {
        const auto name = feeds.names.find(kept[i].feed);
        if (name != feeds.names.end())
            found.items.push_back({name->second, kept[i].key});
    }
    return found;
}

index_count count_in_index(const database& db, const parsed_query& query,
                           const search_options& options) {
    index_count count;
    if (query.problem != query_problem::none)
        return count;
    const feed_filter feeds = options.feeds ? read_feeds(db, options) : feed_filter{};
    const bool read_through = walk_matches(db, query, options, feeds, [&](const match_row& row) {
        ++count.total;
        count.unread += !row.read;
    });
    if (!read_through)
        count = {0, 0, true};
    return count;
}

} // namespace orvik::items
