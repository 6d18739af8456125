#include "sync/sync_matcher.h"

#include "content/channel.h"
#include "content/character_references.h"
#include "content/date_parser.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace orvik::sync {

// The moment as the key of title-and-date matching: seconds since 1970.
std::int64_t seconds_key(date_time local) {
    const date_time epoch = local_date_time(std::chrono::system_clock::from_time_t(0));
    return std::llround((local - epoch) * 86400.0);
}

item_index index_document(const std::string& path) {
    item_index index;
    channel_t channel;
    if (!channel.parse_file(path))
        return index;
    channel.convert_channel(channel.encoding, false);
    channel.decode_channel_entities();
    for (const item_t& item : channel.items) {
        const std::uint64_t key = identity_key(item.id);
        if (!item.link.empty())
            index.by_link.emplace(item.link, key);
        const date_parser date(item.date);
        if (!item.date.empty() && date.parsed()) {
            const std::int64_t when = seconds_key(date.value());
            index.by_title_date.emplace(std::make_pair(text_to_utf8(item.title), when), key);
            index.oldest = std::min(index.oldest.value_or(when), when);
        }
    }
    return index;
}

std::optional<bool> local_read(const read_state& store, const local_item& item) {
    switch (store.mark(*item.feed, item.key)) {
    case item_mark::unknown:
        return std::nullopt;
    case item_mark::read:
        return true;
    default:
        return false;
    }
}

} // namespace orvik::sync
