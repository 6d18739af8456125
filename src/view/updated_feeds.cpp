#include "view/updated_feeds.h"

#include "content/date_parser.h"
#include "content/encoding.h"
#include "feeds/feed_node.h"
#include "feeds/feed_paths.h"

#include <algorithm>

namespace orvik {

namespace {

// Appends the items of one feed's stored document that are newer than its last visit.
void add_new_items(const orvik::feed_t& feed, const std::string& feeds_dir, channel_t& result) {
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
    const std::string& previous = feed.datePrevious.value();
    for (item_t& item : document.items) {
        const date_parser date(item.date);
        if (date.text().empty() || !date.is_later_than(std::string_view(previous)))
            continue;
        item.title = "<i>[" + feed.title.value() + "]</i><br><br>" + item.title;
        result.items.push_back(std::move(item));
    }
}

} // namespace

channel_t collect_updated_items(const platform::tree_view& tree, const std::string& feeds_dir,
                                const updated_feeds_hooks& hooks) {
    channel_t result;
    tree.for_each([&](platform::tree_node& node) {
        const orvik::feed_t* feed = orvik::record_of(node);
        if (!feed || is_folder(*feed) || feed->download_state != feed_state::new_items)
            return;
        if (hooks.show_title)
            hooks.show_title(feed->title.value());
        add_new_items(*feed, feeds_dir, result);
        if (hooks.process_messages)
            hooks.process_messages();
    });
    std::stable_sort(result.items.begin(), result.items.end(), item_is_newer);
    return result;
}

const std::string& render_updated_feeds(rss2html& generator, const platform::tree_view& tree,
                                        const std::string& feeds_dir,
                                        const updated_feeds_hooks& hooks) {
    channel_t result = collect_updated_items(tree, feeds_dir, hooks);
    return generator.render_channel(result);
}

} // namespace orvik
