#include "view/updated_feeds.h"

#include "content/date_parser.h"
#include "content/encoding.h"
#include "content/entities.h"
#include "feeds/feed_node.h"
#include "feeds/feed_paths.h"
#include "reading/reading_marks.h"
#include "view/page_entities.h"
#include "view/page_text.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace orvik {

namespace {

// The items of a document dated after the feed's last visit. An item whose date cannot be
// read stands where its neighbours in the document do; with none readable it is taken, as
// new, rather than hidden.
std::vector<bool> dated_after_visit(const orvik::feed_t& feed, const channel_t& document,
                                    const std::vector<std::optional<date_time>>& dates) {
    std::vector<bool> wanted(document.items.size(), false);
    const std::optional<date_time> previous = read_date_text(feed.datePrevious.value());
    if (!previous)
        return wanted;
    for (size_t i = 0; i < document.items.size(); ++i)
        wanted[i] = !document.items[i].date.empty() && !(dates[i] && *dates[i] <= *previous);
    return wanted;
}

// Appends the new items of one feed's stored document, and the date each sorts by. New is
// what the feed's last download brought, as the read marks know it, whatever the dates say;
// a feed the marks do not know goes by the dates.
void add_new_items(const orvik::feed_t& feed, const std::string& feeds_dir,
                   const read_state* reading, channel_t& result,
                   std::vector<date_time>& sort_dates) {
    const std::string key = reading_key(feed);
    const bool by_identity = reading && reading->knows(key);
    if (!by_identity && !feed.datePrevious.is_set())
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
    const std::vector<std::optional<date_time>> dates = placed_item_dates(document.items);
    std::vector<bool> wanted(document.items.size(), false);
    if (by_identity) {
        for (size_t i = 0; i < document.items.size(); ++i)
            wanted[i] = reading->brought_by_last_download(key, identity_key(document.items[i].id))
                            .value_or(false);
    } else {
        wanted = dated_after_visit(feed, document, dates);
    }
    const std::string feed_title = page_text(decode_markup_entities(feed.title.value()));
    for (size_t i = 0; i < document.items.size(); ++i) {
        if (!wanted[i])
            continue;
        item_t& item = document.items[i];
        // Decoded as the page of a channel without an encoding would have them.
        decode_item_for_page(item, "");
        escape_item_texts(item);
        item.title = "<i>[" + feed_title + "]</i><br><br>" + item.title;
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
        add_new_items(*feed, feeds_dir, hooks.reading, result, sort_dates);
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
    return generator.render_channel(result, item_fields::page_markup);
}

} // namespace orvik
