#include "sync/sync_server_items.h"

#include "content/character_references.h"
#include "sync/ttrss_client.h"

#include <ctime>
#include <map>
#include <vector>

namespace orvik::sync {

namespace {

// The date as a feed writes it (RFC 822, in GMT), whatever the locale.
std::string rfc822(std::int64_t seconds) {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&when, &parts))
        return "";
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[parts.tm_wday],
                  parts.tm_mday, months[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    return text;
}

std::string cut(std::string text, std::size_t most) {
    if (text.size() <= most)
        return text;
    size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end; // not inside a UTF-8 sequence
    text.resize(end);
    return text;
}

} // namespace

int take_server_items(server_state& state, matcher& match, items::item_store& items,
                      std::int64_t now, std::size_t most) {
    std::map<std::int64_t, std::vector<std::int64_t>> by_feed; // server feed: article ids
    std::size_t candidates = 0;
    // The newest first: those past a bound are the oldest.
    for (auto row = state.articles.rbegin(); row != state.articles.rend() && candidates < most;
         ++row) {
        auto& [id, each] = *row;
        if (!match.feed_of(each.feed))
            continue;
        const auto oldest = match.oldest_date(each.feed);
        if (!oldest || each.updated >= *oldest || match.find(id, each))
            continue;
        std::vector<std::int64_t>& ids = by_feed[each.feed];
        if (ids.size() >= static_cast<std::size_t>(items::item_store::hard_cap_per_feed))
            continue;
        ids.push_back(id);
        ++candidates;
    }
    int added = 0;
    for (const auto& [feed, ids] : by_feed) {
        const std::string& name = match.feed_of(feed)->reading_key;
        std::vector<items::server_item> incoming;
        incoming.reserve(ids.size());
        for (const std::int64_t id : ids) {
            const article& each = state.articles.at(id);
            items::server_item item;
            const bool link_fits = !each.link.empty() && each.link.size() <= longest_address;
            item.fields.link = link_fits ? text_from_utf8(printable(each.link)) : "";
            // The identity a feed gives an item without a guid: its link.
            item.fields.id = link_fits ? item.fields.link : "ttrss-article:" + std::to_string(id);
            item.fields.title = text_from_utf8(printable(cut(each.title, longest_name)));
            item.fields.date = rfc822(each.updated);
            item.server_id = id;
            item.read = !each.unread;
            item.starred = each.marked;
            incoming.push_back(std::move(item));
        }
        added += items.add_server_items(name, incoming, now);
        for (size_t i = 0; i < ids.size(); ++i) {
            article& each = state.articles.at(ids[i]);
            const std::uint64_t key = identity_key(incoming[i].fields.id);
            if (!items.item(name, key))
                continue; // passed over: dropped here before, or past the cap
            match.learn_id(feed, key, ids[i]);
            each.local_feed = name;
            each.item = key;
            each.agreed = each.unread ? 0 : 1;
            each.agreed_star = each.marked ? 1 : 0;
        }
    }
    return added;
}

} // namespace orvik::sync
