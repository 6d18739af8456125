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
    bool read = false;
};

// A candidate of the page with what orders it there.
struct page_row {
    std::int64_t rowid = 0;
    std::int64_t first_seen = 0;
    item_candidate candidate;
};

// Of a page, brought last first, then in the order they were taken in (a download's in its
// document's order).
bool goes_before(const page_row& a, const page_row& b) {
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

// Calls `visit` with each match the options let through, taken in last first. False when
// the index could not be read to the end, or names a row the store has not: it is out of
// step with the items.
template <class Visit>
bool walk_matches(const database& db, const parsed_query& query, const search_options& options,
                  const feed_filter& feeds, Visit visit) {
    // The index drives the join: each match's item is looked up by its row.
    statement matches(db, "SELECT items.rowid, items.feed, items.read, items.fresh FROM item_index "
                          "LEFT JOIN items ON items.rowid = item_index.rowid WHERE item_index "
                          "MATCH ? ORDER BY item_index.rowid DESC");
    if (!matches)
        return false;
    matches.bind(1, query.expression);
    std::optional<case_check> in_case;
    if (options.match_case)
        in_case.emplace(db, query);
    while (matches.step()) {
        if (matches.is_null(0))
            return false;
        const match_row row{matches.integer(0), matches.integer(1), matches.integer(2) != 0};
        if (options.fresh_only && matches.integer(3) == 0)
            continue;
        if (feeds.allowed && !feeds.allowed->count(row.feed))
            continue;
        if (in_case && !in_case->holds(row.rowid))
            continue;
        visit(row);
    }
    return !matches.failed();
}

// The rows of the items the feed and freshness options let through, sorted: read from the
// store's indexes (by feed, and of the fresh items) without a look at the items.
std::vector<std::int64_t> allowed_rows(const database& db, const search_options& options,
                                       const feed_filter& feeds) {
    std::vector<std::int64_t> rows;
    const auto collect = [&](statement& query) {
        while (query.step())
            rows.push_back(query.integer(0));
        query.reset();
    };
    if (options.feeds) {
        statement of_feed(db, options.fresh_only
                                  ? "SELECT rowid FROM items WHERE feed = ? AND fresh = 1"
                                  : "SELECT rowid FROM items WHERE feed = ?");
        for (const std::int64_t id : *feeds.allowed) {
            of_feed.bind(1, id);
            collect(of_feed);
        }
    } else {
        statement fresh(db, "SELECT rowid FROM items WHERE fresh = 1");
        collect(fresh);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Keeps of the matches' rows (taken in last first) those of the chosen feeds and fresh
// items. Matches few against the feeds are looked up one by one; else the rows the options
// allow are read from the store's indexes.
bool keep_allowed(const database& db, const search_options& options,
                  std::vector<std::int64_t>& matches) {
    const feed_filter feeds = read_feeds(db, options);
    // A feed's rows come at about the cost of eight lookups; the fresh items are few.
    if (!options.feeds || matches.size() >= 8 * feeds.allowed->size()) {
        const std::vector<std::int64_t> allowed = allowed_rows(db, options, feeds);
        std::erase_if(matches, [&](std::int64_t rowid) {
            return !std::binary_search(allowed.begin(), allowed.end(), rowid);
        });
        return true;
    }
    statement item(db, "SELECT feed, fresh FROM items WHERE rowid = ?");
    bool sound = true;
    std::erase_if(matches, [&](std::int64_t rowid) {
        item.reset();
        item.bind(1, rowid);
        if (!item.step()) {
            sound = false;
            return true;
        }
        return (options.fresh_only && item.integer(1) == 0) ||
               (feeds.allowed && !feeds.allowed->count(item.integer(0)));
    });
    item.reset();
    return sound;
}

// The rows at places [begin, end) of the matches in the order newest first: brought last,
// then in the order they were taken in. `found` is in the index's order, the rows taken in
// last first; as the time an item was first seen grows with its row, the order sought
// reverses each run of rows brought at one time. Only the runs around the page's ends are
// looked up.
void take_page(const database& db, const std::vector<std::int64_t>& found, std::size_t begin,
               std::size_t end, std::vector<std::int64_t>& rows) {
    if (begin >= end)
        return;
    statement first_seen(db, "SELECT first_seen FROM items WHERE rowid = ?");
    std::unordered_map<std::size_t, std::int64_t> seen;
    const auto seen_at = [&](std::size_t i) {
        const auto known = seen.find(i);
        if (known != seen.end())
            return known->second;
        first_seen.reset();
        first_seen.bind(1, found[i]);
        const std::int64_t value = first_seen.step() ? first_seen.integer(0) : 0;
        seen.emplace(i, value);
        return value;
    };
    // The run of matches brought at the time of match i: [first, last].
    const auto run_of = [&](std::size_t i) {
        const std::int64_t at = seen_at(i);
        std::size_t low = 0, high = i;
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (seen_at(middle) > at)
                low = middle + 1;
            else
                high = middle;
        }
        const std::size_t first = low;
        low = i;
        high = found.size() - 1;
        while (low < high) {
            const std::size_t middle = (low + high + 1) / 2;
            if (seen_at(middle) < at)
                high = middle - 1;
            else
                low = middle;
        }
        return std::pair{first, low};
    };
    const std::size_t from = run_of(begin).first;
    const std::size_t to = run_of(end - 1).second;
    for (std::size_t i = from; i <= to;) {
        const auto [first, last] = run_of(i);
        // The run's rows in the order they were taken in.
        for (std::size_t k = last + 1; k-- > first;) {
            const std::size_t place = first + (last - k);
            if (place >= begin && place < end)
                rows.push_back(found[k]);
        }
        i = last + 1;
    }
    first_seen.reset();
}

// The matches' rows, newest first: those after `offset`, at most `limit` (0: all).
// The index gives the rows; the items are read only for the options that need them.
bool page_rows(const database& db, const parsed_query& query, const search_options& options,
               std::size_t& total, std::vector<std::int64_t>& rows) {
    statement matches(db,
                      "SELECT rowid FROM item_index WHERE item_index MATCH ? ORDER BY rowid DESC");
    if (!matches)
        return false;
    matches.bind(1, query.expression);
    std::vector<std::int64_t> found;
    while (matches.step())
        found.push_back(matches.integer(0));
    if (matches.failed())
        return false;
    if ((options.feeds || options.fresh_only) && !keep_allowed(db, options, found))
        return false;
    if (options.match_case) {
        case_check in_case(db, query);
        std::erase_if(found, [&](std::int64_t rowid) { return !in_case.holds(rowid); });
    }
    total = found.size();
    const std::size_t begin = std::min(options.offset, found.size());
    const std::size_t end =
        options.limit ? std::min(found.size(), begin + options.limit) : found.size();
    take_page(db, found, begin, end, rows);
    return true;
}

} // namespace

found_candidates find_in_index(const database& db, const parsed_query& query,
                               const search_options& options) {
    found_candidates found;
    found.problem = query.problem;
    if (query.problem != query_problem::none)
        return found;
    std::vector<std::int64_t> rows;
    bool sound = page_rows(db, query, options, found.total, rows);
    statement item(db, "SELECT items.key, items.first_seen, feeds.name FROM items JOIN feeds ON "
                       "feeds.id = items.feed WHERE items.rowid = ?");
    std::vector<page_row> page;
    for (std::size_t i = 0; sound && i < rows.size(); ++i) {
        item.reset();
        item.bind(1, rows[i]);
        // A row the items have not: the index is out of step with them.
        sound = item.step();
        if (sound)
            page.push_back({rows[i],
                            item.integer(1),
                            {item.text(2), static_cast<std::uint64_t>(item.integer(0))}});
    }
    item.reset();
    if (!sound) {
        found = {};
        found.index_unusable = true;
        return found;
    }
    std::sort(page.begin(), page.end(), goes_before);
    for (page_row& row : page)
        found.items.push_back(std::move(row.candidate));
    return found;
}

namespace {

// Of every feed, in any case: the total from the index alone, the unread through the
// index of the unread rows, never reading the items.
std::optional<index_count> count_everywhere(const database& db, const parsed_query& query) {
    statement count(db, "SELECT count(*), count(items.read) FROM item_index LEFT JOIN items "
                        "INDEXED BY items_unread ON items.read = 0 AND items.rowid = "
                        "item_index.rowid WHERE item_index MATCH ?");
    if (!count)
        return std::nullopt;
    count.bind(1, query.expression);
    if (!count.step())
        return std::nullopt;
    return index_count{static_cast<std::size_t>(count.integer(0)),
                       static_cast<std::size_t>(count.integer(1))};
}

} // namespace

index_count count_in_index(const database& db, const parsed_query& query,
                           const search_options& options) {
    index_count count;
    if (query.problem != query_problem::none)
        return count;
    if (!options.feeds && !options.fresh_only && !options.match_case) {
        const auto everywhere = count_everywhere(db, query);
        return everywhere ? *everywhere : index_count{0, 0, true};
    }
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
