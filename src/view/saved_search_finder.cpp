#include "view/saved_search_finder.h"

#include "items/search_query.h"

namespace orvik {

namespace {

bool broken(const std::string& query) {
    return items::parse_query(query).problem != items::query_problem::none;
}

} // namespace

item_finder saved_search_finder(const items::item_store& store) {
    item_finder finder;
    finder.find = [&store](const std::string& query) {
        found_items found;
        found.broken = broken(query);
        if (found.broken)
            return found;
        items::search_options options;
        options.limit = channel_t::max_items;
        for (const items::item_candidate& candidate : store.find_items(query, options).items)
            if (auto item = store.item(candidate.feed, candidate.key))
                found.items.push_back({candidate.feed, std::move(*item)});
        return found;
    };
    finder.count = [&store](const std::string& query) {
        found_count count;
        const items::query_problem problem = items::parse_query(query).problem;
        count.broken = problem != items::query_problem::none;
        if (count.broken) {
            count.problem = items::query_problem_text(problem);
            return count;
        }
        count.counts = store.match_count(query);
        // Nothing found may also mean the index could not be asked.
        if (count.counts.total == 0) {
            items::search_options one;
            one.limit = 1;
            count.unknown = store.find_items(query, one).index_unusable;
        }
        return count;
    };
    return finder;
}

} // namespace orvik
