#include "view/updated_feeds.h"

#include "content/date_parser.h"
#include "content/encoding.h"
#include "feeds/feed_node.h"
#include "feeds/feed_paths.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace orvik {

namespace {

// Appends the items of one feed's stored document that are newer than its last visit, and
// the date each sorts by. An item whose date cannot be read stands where its neighbours in
// the document do; with none readable it is taken, as new, rather than hidden.
void add_new_items(const orvik::feed_t& feed, const std::string& feeds_dir, channel_t& result,
                   std::vector<date_time>& sort_dates) {
    if (!feed.datePrevious.is_set())
        return;
    channel_t document;
    document.parse_file(feeds_dir + document_file_name(feed));
    if (document.is_html)
        return;
    if (feed.xmlUrl.is_set())
        document.resolve_links(feed.xmlUrl.value());
    std::string encoding = document.encoding;
    lower_case(encoding);
    if (encoding != "windows-1251")
        document.convert_channel(encoding, true);
    const std::optional<date_time> previous = read_date_text(feed.datePrevious.value());
    if (!previous)
        return;
    const std::vector<std::optional<date_time>> dates = placed_item_dates(document.items);
    for (size_t i = 0; i < document.items.size(); ++i) {
        item_t& item = document.items[i];
        if (item.date.empty() || (dates[i] && *dates[i] <= *previous))
            continue;
        item.title = "<i>[" + feed.title.value() + "]</i><br><br>" + item.title;
        result.items.push_back(std::move(item));
        sort_dates.push_back(dates[i].value_or(0));
    }
}

} // namespace

channel_t collect_updated_items(const platform::tree_view& tree, const std::string& feeds_dir,
                                const updated_feeds_hooks& hooks) {
    channel_t result;
    std::vector<date_time> sort_dates;
    tree.for_each([&](platform::tree_node& node) {
        const orvik::feed_t* feed = orvik::record_of(node);
        if (!feed || is_folder(*feed) || feed->download_state != feed_state::new_items)
            return;
        if (hooks.show_title)
            hooks.show_title(feed->title.value());
        add_new_items(*feed, feeds_dir, result, sort_dates);
        if (hooks.process_messages)
            hooks.process_messages();
    });
    std::vector<size_t> order(result.items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sort_dates[a] > sort_dates[b]; });
    std::vector<item_t> sorted;
    sorted.reserve(order.size());
    for (const size_t i : order)
        sorted.push_back(std::move(result.items[i]));
    result.items = std::move(sorted);
    return result;
}

const std::string& render_updated_feeds(rss2html& generator, const platform::tree_view& tree,
                                        const std::string& feeds_dir,
                                        const updated_feeds_hooks& hooks) {
    channel_t result = collect_updated_items(tree, feeds_dir, hooks);
    return generator.render_channel(result);
}

} // namespace orvik
