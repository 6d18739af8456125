#include "view/saved_search_finder.h"

#include "view/news_search.h"

#include <algorithm>

namespace orvik {

namespace {

bool blank(const std::string& query) {
    return std::all_of(query.begin(), query.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Every match, newest first, and how many of them are unread.
found_items scan(const items::item_store& store, const std::string& query) {
    found_items found;
    if (blank(query)) {
        found.broken = true;
        return found;
    }
    search_query wanted;
    wanted.text = query;
    search_matcher matcher(wanted);
    for (const auto& [feed, counts] : store.counts())
        for (items::stored_item& item : store.feed_items(feed))
            if (matcher.holds(item.fields.title, "windows-1251") ||
                matcher.holds(item.fields.description, "windows-1251"))
                found.items.push_back({feed, std::move(item)});
    std::stable_sort(found.items.begin(), found.items.end(),
                     [](const items::starred_item& a, const items::starred_item& b) {
                         return a.item.last_seen > b.item.last_seen;
                     });
    return found;
}

} // namespace

item_finder saved_search_finder(const items::item_store& store) {
    item_finder finder;
    finder.find = [&store](const std::string& query) { return scan(store, query); };
    finder.count = [&store](const std::string& query) {
        const found_items found = scan(store, query);
        found_count count;
        count.broken = found.broken;
        count.counts.total = static_cast<int>(found.items.size());
        count.counts.unread = static_cast<int>(
            std::count_if(found.items.begin(), found.items.end(),
                          [](const items::starred_item& each) { return !each.item.read; }));
        return count;
    };
    return finder;
}

} // namespace orvik
