#include "view/folder_items.h"

#include "content/date_parser.h"
#include "feeds/feed_node.h"
#include "reading/reading_marks.h"

#include <algorithm>
#include <numeric>

namespace orvik {

channel_t stored_feed_items(const feed_t& feed, const feed_paths& paths) {
    channel_t channel;
    if (!channel.parse_file(paths.document_path(feed)) || channel.is_html) {
        channel.clear();
        return channel;
    }
    channel.raw_text.clear();
    if (feed.xmlUrl.is_set())
        channel.resolve_links(feed.xmlUrl.value());
    channel.convert_channel(channel.encoding, true);
    channel.encoding = "windows-1251";
    return channel;
}

folder_items collect_folder_items(const platform::tree_node& folder, const feed_paths& paths) {
    struct found {
        std::optional<date_time> date;
        std::size_t order = 0;
        std::size_t source = 0;
    };
    std::vector<channel_t> sources;
    std::vector<const platform::tree_node*> source_nodes;
    std::vector<found> items;
    for (const platform::tree_node* below = folder.first_child(); below && below->is_below(&folder);
         below = below->next()) {
        const feed_t* record = record_of(*below);
        if (!record || is_folder(*record))
            continue;
        channel_t channel = stored_feed_items(*record, paths);
        const auto dates = placed_item_dates(channel.items);
        for (std::size_t i = 0; i < channel.items.size(); ++i)
            items.push_back({dates[i], items.size(), sources.size()});
        sources.push_back(std::move(channel));
        source_nodes.push_back(below);
    }
    std::stable_sort(items.begin(), items.end(), [](const found& a, const found& b) {
        return a.date.value_or(0) > b.date.value_or(0);
    });
    if (items.size() > channel_t::max_items)
        items.resize(channel_t::max_items);

    folder_items result;
    const feed_t* folder_record = record_of(folder);
    result.channel.title = folder_record ? folder_record->title.value() : folder.text();
    result.channel.encoding = "windows-1251";
    // Where each source's items start in the order they were found.
    std::vector<std::size_t> first(sources.size() + 1, 0);
    for (std::size_t s = 0; s < sources.size(); ++s)
        first[s + 1] = first[s] + sources[s].items.size();
    std::vector<std::string> keys;
    for (const platform::tree_node* node : source_nodes)
        keys.push_back(reading_key(*record_of(*node)));
    result.channel.items.reserve(items.size());
    for (const found& item : items) {
        channel_t& source = sources[item.source];
        result.channel.items.push_back(std::move(source.items[item.order - first[item.source]]));
        result.feed_nodes.push_back(source_nodes[item.source]->handle());
        result.reading_keys.push_back(keys[item.source]);
    }
    return result;
}

} // namespace orvik
