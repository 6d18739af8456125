// The numbered search reads each document into an element tree of its own and reads the
// matching item elements, numbered and converted, into the result channel as they are
// found, so that little is left to do after the last feed.

#include "content/ansi.h"
#include "content/charset_detector.h"
#include "content/encoding.h"
#include "content/entities.h"
#include "feeds/feed_paths.h"
#include "view/news_search.h"
#include "xml/lexer.h"
#include "xml/node.h"
#include "xml/text.h"

namespace orvik {

namespace {

using orvik::xml::node;

bool is_item_element(const node& element) {
    return element.name() == "item" || element.name() == "entry";
}

class numbered_search {
public:
    numbered_search(const search_query& query, const search_hooks& hooks, channel_t& result)
        : matcher_(query), hooks_(hooks), result_(result) {}

    void search_document(const std::string& path) {
        std::string text;
        if (!orvik::xml::read_text_file(path, text))
            return;
        orvik::xml::lexer tokens;
        tokens.read_text(std::move(text));
        std::string encoding = tokens.encoding();
        if (encoding.empty())
            encoding = detect_charset(tokens.buffer());
        lower_case(encoding);
        node root;
        root.build(tokens);
        for (node& child : root) {
            if (child.name() == "channel") {
                for (node& item : child)
                    if (is_item_element(item))
                        search_item(item, encoding);
            } else if (is_item_element(child)) {
                search_item(child, encoding);
            }
        }
    }

    int found() const { return found_; }

private:
    void search_item(node& item, const std::string& encoding) {
        node& description = item.child("description");
        node& title = item.child("title");
        if (!matcher_.holds(description.text(), encoding) &&
            !matcher_.holds(title.text(), encoding))
            return;
        // Only the copies of found items are seen, so only they need converted texts.
        if (encoding == "koi8-r" || encoding == "utf-8") {
            description.set_text(converted(description.text(), encoding));
            title.set_text(converted(title.text(), encoding));
        }
        ++found_;
        title.set_text("[" + std::to_string(found_) + "] " + std::string(title.text()));
        if (hooks_.show_status)
            hooks_.show_status(1, ansi("Найдено ") + std::to_string(found_));
        result_.add_item_element(item);
    }

    static std::string converted(std::string_view text, const std::string& encoding) {
        std::string result(text);
        convert_to_ansi(result, encoding);
        return result;
    }

    search_matcher matcher_;
    const search_hooks& hooks_;
    channel_t& result_;
    int found_ = 0;
};

} // namespace

numbered_search_result search_news_numbered(rss2html& generator, const platform::tree_view& tree,
                                            const std::string& feeds_dir,
                                            const std::string& pages_dir, const search_query& query,
                                            const search_hooks& hooks) {
    const std::string shown_query = query_page_text(query.text);
    channel_t found;
    found.encoding = "windows-1251";
    found.description = ansi("Результат поиска: ") + shown_query;
    if (hooks.show_status)
        hooks.show_status(1, ansi("Поиск..."));
    numbered_search search(query, hooks, found);
    // This search has no stop: it always reads every feed.
    search_hooks walk_hooks = hooks;
    walk_hooks.keep_going = nullptr;
    for_each_searched_feed(tree, query, true, walk_hooks, [&](platform::tree_node&, feed_t& feed) {
        search.search_document(feeds_dir + document_file_name(feed));
    });
    found.title = ansi("Поиск: ") + shown_query;
    generator.process_messages = hooks.process_messages;
    generator.generate_channel(std::move(found), std::string());
    numbered_search_result result;
    result.found = search.found();
    result.page_path = pages_dir + "search.html";
    // Every search makes this page anew: it need not wait for the disk.
    result.written = generator.write_page(result.page_path, durability::deferred);
    generator.process_messages = nullptr;
    if (hooks.show_status) {
        hooks.show_status(0, ansi("Готово."));
        hooks.show_status(1, ansi("Готово."));
    }
    return result;
}

} // namespace orvik
