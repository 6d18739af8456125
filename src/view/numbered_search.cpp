// The numbered search reads each document as the page and the news list do (the same
// encoding, the same item fields) and takes the matching items, numbered and converted,
// into the result channel as they are found, so that little is left to do after the last
// feed.

#include "content/ansi.h"
#include "content/encoding.h"
#include "content/texts.h"
#include "feeds/feed_node.h"
#include "feeds/feed_paths.h"
#include "items/item_store.h"
#include "reading/reading_marks.h"
#include "view/news_search.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvik {

namespace {

class numbered_search {
public:
    numbered_search(const search_query& query, const search_hooks& hooks, channel_t& result)
        : matcher_(query), hooks_(hooks), result_(result) {}

    void search_document(const std::string& path, const std::string& address) {
        numbers_.clear();
        // Every match is counted; the page takes as many items as a channel holds.
        const auto wanted = [&](const item_preview& item) {
            if (!matcher_.holds(item.description, document_.encoding) &&
                !matcher_.holds(item.title, document_.encoding))
                return false;
            ++found_;
            if (hooks_.show_status)
                hooks_.show_status(1, tr_text("view", "Найдено ") + std::to_string(found_));
            if (result_.items.size() + numbers_.size() >= channel_t::max_items)
                return false;
            numbers_.push_back(found_);
            return true;
        };
        if (!document_.parse_file(path, wanted) || document_.is_html)
            return;
        document_.resolve_links(address);
        const std::string& encoding = document_.encoding;
        const bool convert = converts_to_ansi(encoding);
        for (size_t i = 0; i < document_.items.size(); ++i) {
            item_t& item = document_.items[i];
            if (convert)
                for (std::string* field :
                     {&item.date, &item.title, &item.description, &item.author, &item.category})
                    convert_to_ansi(*field, encoding);
            item.title = "[" + std::to_string(numbers_[i]) + "] " + item.title;
            result_.items.push_back(std::move(item));
        }
    }

    // The feed's items that left its document, after its own; they are held in windows-1251.
    void search_kept(const feed_t& feed, const std::string& address) {
        if (!hooks_.items)
            return;
        take_stored(feed, address, [&](const items::stored_item& stored) {
            return !stored.in_document &&
                   (matcher_.holds(stored.fields.description, "windows-1251") ||
                    matcher_.holds(stored.fields.title, "windows-1251"));
        });
    }

    // The feed's items the index found.
    void search_stored(const feed_t& feed, const std::string& address,
                       const std::unordered_set<std::uint64_t>& found) {
        take_stored(feed, address,
                    [&](const items::stored_item& stored) { return found.count(stored.key) > 0; });
    }

    // Those found beyond what the page holds are counted.
    void count_more(std::size_t more) { found_ += static_cast<int>(more); }

    int found() const { return found_; }

private:
    // The feed's items in the store that `wanted` takes, numbered in the order the feed's
    // page shows them.
    template <class Wanted>
    void take_stored(const feed_t& feed, const std::string& address, Wanted wanted) {
        channel_t taken;
        for (items::stored_item& stored : hooks_.items->feed_items(reading_key(feed))) {
            if (!wanted(stored))
                continue;
            ++found_;
            if (hooks_.show_status)
                hooks_.show_status(1, ansi("Найдено ") + std::to_string(found_));
            if (result_.items.size() + taken.items.size() >= channel_t::max_items)
                continue;
            item_t& item = stored.fields;
            item.title = "[" + std::to_string(found_) + "] " + item.title;
            taken.items.push_back(std::move(item));
        }
        taken.resolve_links(address);
        for (item_t& item : taken.items)
            result_.items.push_back(std::move(item));
    }

    search_matcher matcher_;
    const search_hooks& hooks_;
    channel_t& result_;
    // Kept from feed to feed, with the room it grew to.
    channel_t document_;
    std::vector<int> numbers_; // of the items taken from the document
    int found_ = 0;
};

// The items of each feed the index finds, for the feeds the store knows; nothing when the
// index is not to be used (an empty query, which finds everything, or an index being
// rebuilt).
struct indexed_matches {
    std::unordered_set<std::string> feeds; // every feed the store knows
    std::unordered_map<std::string, std::unordered_set<std::uint64_t>> keys;
    std::size_t total = 0;
    std::string problem;
};

std::optional<indexed_matches> find_through_index(const platform::tree_view& tree,
                                                  const search_query& query,
                                                  const search_hooks& hooks) {
    if (!hooks.items || query.text.empty() || hooks.items->rebuilding_index())
        return std::nullopt;
    indexed_matches matches;
    for (std::string& name : hooks.items->feed_names())
        matches.feeds.insert(std::move(name));
    items::search_options options;
    options.match_case = query.match_case;
    options.limit = channel_t::max_items;
    options.feeds.emplace();
    tree.for_each([&](platform::tree_node& node) {
        if (!is_searched(node, query, true))
            return;
        std::string name = reading_key(*record_of(node));
        if (matches.feeds.count(name))
            options.feeds->push_back(std::move(name));
    });
    const items::found_candidates found = hooks.items->find_items(query.text, options);
    if (found.index_unusable)
        return std::nullopt;
    for (const items::item_candidate& candidate : found.items)
        matches.keys[candidate.feed].insert(candidate.key);
    matches.total = found.total;
    matches.problem = items::query_problem_text(found.problem);
    return matches;
}

} // namespace

numbered_search_result search_news_numbered(rss2html& generator, const platform::tree_view& tree,
                                            const std::string& feeds_dir,
                                            const std::string& pages_dir, const search_query& query,
                                            const search_hooks& hooks) {
    const std::string shown_query = query_page_text(query.text);
    channel_t found;
    found.encoding = "windows-1251";
    found.description = tr_text("view", "Результат поиска: ") + shown_query;
    if (hooks.show_status)
        hooks.show_status(1, tr_text("view", "Поиск..."));
    numbered_search search(query, hooks, found);
    const std::optional<indexed_matches> indexed = find_through_index(tree, query, hooks);
    const std::unordered_set<std::uint64_t> none;
    std::size_t taken = 0;
    // This search has no stop: it always reads every feed.
    search_hooks walk_hooks = hooks;
    walk_hooks.keep_going = nullptr;
    for_each_searched_feed(tree, query, true, walk_hooks, [&](platform::tree_node&, feed_t& feed) {
        const std::string address = feed.xmlUrl.is_set() ? feed.xmlUrl.value() : std::string();
        if (indexed && indexed->feeds.count(reading_key(feed))) {
            const auto keys = indexed->keys.find(reading_key(feed));
            if (keys != indexed->keys.end()) {
                search.search_stored(feed, address, keys->second);
                taken += keys->second.size();
            }
            return;
        }
        search.search_document(feeds_dir + document_file_name(feed), address);
        search.search_kept(feed, address);
    });
    if (indexed) {
        search.count_more(indexed->total - std::min(indexed->total, taken));
        if (search.found() == 0 && !indexed->problem.empty())
            found.description += "<br>" + query_page_text(indexed->problem);
        if (const std::string notice = hooks.items->take_index_notice(); !notice.empty())
            found.description += "<br>" + query_page_text(notice);
    }
    found.title = tr_text("view", "Поиск: ") + shown_query;
    generator.process_messages = hooks.process_messages;
    generator.generate_channel(std::move(found), std::string());
    numbered_search_result result;
    result.found = search.found();
    result.page_path = pages_dir + "search.html";
    // Every search makes this page anew: it need not wait for the disk.
    result.written = generator.write_page(result.page_path, durability::deferred);
    generator.process_messages = nullptr;
    if (hooks.show_status) {
        hooks.show_status(0, tr_text("view", "Готово."));
        hooks.show_status(1, tr_text("view", "Готово."));
    }
    return result;
}

} // namespace orvik
