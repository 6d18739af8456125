#include "view/news_search.h"

#include "content/ansi.h"
#include "content/date_parser.h"
#include "content/date_time.h"
#include "content/encoding.h"
#include "content/entities.h"
#include "content/file_names.h"
#include "content/texts.h"
#include "feeds/feed_node.h"
#include "feeds/feed_paths.h"
#include "items/item_store.h"
#include "reading/reading_marks.h"
#include "view/page_entities.h"
#include "view/page_text.h"
#include "view/search_marks.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvik {

const std::string search_mark_open =
    R"(<span style="border: thin dashed rgb(255, 204, 0); background-color: rgb(255, 255, 153); color: rgb(0, 0, 0);">)";

namespace {

// The result channel has no encoding: its page is made of the program's own text.
constexpr std::string_view result_page_encoding;

bool below_selection(const platform::tree_node& node) {
    for (const platform::tree_node* level = &node; level; level = level->parent())
        if (level->selected())
            return true;
    return false;
}

// The texts of a document in this encoding are converted before they are searched.
enum class source_encoding { as_is, utf8, koi8r, latin };

source_encoding encoding_of(std::string_view name) {
    if (name == "utf-8")
        return source_encoding::utf8;
    if (name == "koi8-r")
        return source_encoding::koi8r;
    // "" is plain ASCII, which no conversion changes.
    if (!name.empty() && converts_to_ansi(name))
        return source_encoding::latin;
    return source_encoding::as_is;
}

void convert(std::string& text, source_encoding from) {
    if (from == source_encoding::utf8)
        convert_to_ansi(text, "utf-8");
    else if (from == source_encoding::koi8r)
        koi8r_to_1251(text);
    else if (from == source_encoding::latin)
        text = latin_to_ansi(text);
}

// lower_case as a table here, so that lowering a copy is one inlined pass.
const std::array<char, 256>& lower_case_bytes() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> bytes{};
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = lower_case(static_cast<char>(i));
        return bytes;
    }();
    return table;
}

// The first position of `query` in `text`, or npos. The C library's search skips ahead
// where a plain find stops at every copy of the first byte (in Cyrillic UTF-8 text one
// byte in two is a lead byte).
size_t find_text(std::string_view text, std::string_view query) {
    // An empty view may have no data at all, which memmem must not be given.
    if (text.empty() || query.empty())
        return query.empty() ? 0 : std::string::npos;
    const void* found = memmem(text.data(), text.size(), query.data(), query.size());
    return found ? static_cast<size_t>(static_cast<const char*>(found) - text.data())
                 : std::string::npos;
}

} // namespace

size_t find_query(std::string_view text, const std::string& query, bool match_case,
                  std::string& scratch) {
    if (match_case)
        return find_text(text, query);
    const std::array<char, 256>& lower = lower_case_bytes();
    scratch.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        scratch[i] = lower[static_cast<unsigned char>(text[i])];
    return find_text(scratch, query);
}

namespace {

// Whether a query is found in the windows-1251 form of a UTF-8 text exactly when its
// UTF-8 form is found in the text itself. The conversion maps each character to itself
// but for those windows-1251 lacks ("&#252;") and broken sequences ("?"): a query without
// "&", "#", ";", "?" and with something besides digits cannot meet what they leave.
bool same_in_utf8(std::string_view query) {
    if (query.empty() || query.find_first_of("&#;?\x98") != std::string_view::npos)
        return false;
    return query.find_first_not_of("0123456789") != std::string_view::npos;
}

// A byte of UTF-8 text lower-cased as in the text's windows-1251 form: A-Z, and the
// capitals А-Я and Ё, each 0xD0 and one of 0x81 and 0x90-0xAF (Р-Я and Ё move to the lead
// byte 0xD1). It depends on its neighbours alone, so the loop over a text becomes vector
// code; a 0xD0 before a byte that cannot follow it is a broken sequence, as the conversion
// sees it, and changes nothing.
inline unsigned char folded_byte(unsigned char before, unsigned char byte, unsigned char after) {
    const bool trail = before == 0xD0;
    const bool ascii_capital = static_cast<unsigned char>(byte - 'A') < 26;
    const bool first_capitals = trail && static_cast<unsigned char>(byte - 0x90) < 16; // А-П
    const bool last_capitals = trail && static_cast<unsigned char>(byte - 0xA0) < 16;  // Р-Я
    const bool yo = trail && byte == 0x81;
    const bool moved_lead =
        byte == 0xD0 && (static_cast<unsigned char>(after - 0xA0) < 16 || after == 0x81);
    const unsigned char delta = ((ascii_capital || first_capitals) ? 0x20 : 0) |
                                (last_capitals ? 0xE0 : 0) | (yo ? 0x10 : 0) |
                                (moved_lead ? 0x01 : 0);
    return static_cast<unsigned char>(byte + delta);
}

void fold_utf8(std::string_view text, std::string& out) {
    const size_t size = text.size();
    out.resize(size);
    if (size < 2) {
        if (size == 1)
            out[0] = static_cast<char>(folded_byte(0, static_cast<unsigned char>(text[0]), 0));
        return;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    auto* folded = reinterpret_cast<unsigned char*>(out.data());
    folded[0] = folded_byte(0, in[0], in[1]);
    for (size_t i = 1; i + 1 < size; ++i)
        folded[i] = folded_byte(in[i - 1], in[i], in[i + 1]);
    folded[size - 1] = folded_byte(in[size - 2], in[size - 1], 0);
}

// One item found, with what its place among the results is decided by.
struct found_item {
    date_time sort_key = 0;
    size_t order = 0; // the order found: items of one date keep it
    item_t item;
};

// Newer first, and of one date the one found first.
bool goes_before(const found_item& a, const found_item& b) {
    return a.sort_key != b.sort_key ? a.sort_key > b.sort_key : a.order < b.order;
}

class marked_search {
public:
    marked_search(const search_query& query, const search_hooks& hooks)
        : query_(query), matcher_(query), hooks_(hooks), typed_(query.text) {
        query_.text = matcher_.query_text();
        if (query.page_size > 0)
            kept_limit_ = query.skip + query.page_size;
        // An empty query finds every item, which the index cannot list; while the index is
        // rebuilt the items are read as they were before there was one.
        uses_index_ = hooks.items && !query.text.empty() && !hooks.items->rebuilding_index();
        if (uses_index_) {
            for (std::string& name : hooks.items->feed_names())
                known_.insert(std::move(name));
            const items::parsed_query parsed = items::parse_query(query.text);
            problem_ = parsed.problem;
            marked_ = parsed.wanted();
            if (!query.match_case)
                for (std::string& text : marked_)
                    lower_case(text);
            if (marked_.size() == 1 && marked_.front() == query_.text)
                marked_.clear();
        }
    }

    const std::string& query_text() const { return query_.text; }
    const search_query& query() const { return query_; }
    size_t found() const { return found_; }
    // The words the page marks where the query as typed is not found.
    const std::vector<std::string>& marked_words() const { return marked_; }
    // Why the query found nothing without a search, and what the user is to be told once of
    // the index; "" for nothing.
    std::string problem_text() const { return items::query_problem_text(problem_); }
    const std::string& index_notice() const { return index_notice_; }

    // Whether the feed's items are found through the store's index rather than read here.
    bool finds_through_index(const feed_t& feed) const {
        return uses_index_ && known_.count(reading_key(feed)) > 0;
    }

    // The feed goes to the index, which is asked once for all of them after the walk.
    void defer_to_index(const platform::tree_node& node, const feed_t& feed) {
        indexed_.emplace(reading_key(feed), node.handle());
    }

    // The candidates the index finds in the deferred feeds, made ready for the page as the
    // items read from documents are. When the index cannot be read, the feeds are read as
    // they were before there was one.
    void search_indexed(const platform::tree_view& tree, const std::string& feeds_dir) {
        if (indexed_.empty() || problem_ != items::query_problem::none)
            return;
        items::search_options options;
        options.fresh_only = query_.new_only;
        options.match_case = query_.match_case;
        options.limit = kept_limit_;
        // Searching every feed the store knows needs no look at each item's feed.
        if (indexed_.size() < known_.size()) {
            options.feeds.emplace();
            for (const auto& [name, node] : indexed_)
                options.feeds->push_back(name);
        }
        const items::found_candidates found = hooks_.items->find_items(typed_, options);
        index_notice_ = hooks_.items->take_index_notice();
        if (found.index_unusable) {
            read_deferred(tree, feeds_dir);
            return;
        }
        // The page's items by feed, each feed's in the index's order.
        std::vector<std::string> feeds;
        std::unordered_map<std::string, std::vector<item_t>> by_feed;
        for (items::feed_item& found_item : hooks_.items->items_of(found.items)) {
            auto& of_feed = by_feed[found_item.feed];
            if (of_feed.empty())
                feeds.push_back(found_item.feed);
            of_feed.push_back(std::move(found_item.item.fields));
        }
        size_t added = 0;
        for (const std::string& name : feeds) {
            const platform::tree_node* node = tree.find(indexed_.at(name));
            const feed_t* feed = node ? record_of(*node) : nullptr;
            if (!feed)
                continue;
            channel_t& document = document_;
            document.clear();
            date_texts_.clear();
            date_ends_.clear();
            taken_.clear();
            for (item_t& item : by_feed[name]) {
                date_texts_ += item.date;
                date_ends_.push_back(date_texts_.size());
                taken_.push_back(taken_.size());
                document.items.push_back(std::move(item));
            }
            added += document.items.size();
            feed_title_.reset();
            add_found(*node, *feed, document, source_encoding::as_is,
                      decode_entities(feed->title.value()), source_encoding::as_is);
        }
        // The candidates beyond the page are only counted.
        found_ += found.total - std::min(found.total, added);
    }

    // The items of the page asked for, newest first; the search is spent.
    std::vector<item_t> take_page() {
        std::sort_heap(kept_.begin(), kept_.end(), goes_before);
        std::vector<item_t> page;
        for (size_t i = std::min(query_.skip, kept_.size()); i < kept_.size(); ++i)
            page.push_back(std::move(kept_[i].item));
        kept_.clear();
        return page;
    }

    void search_feed(const platform::tree_node& node, const feed_t& feed, const std::string& path) {
        channel_t& document = document_;
        const std::string& previous = feed.datePrevious.value();
        // New is what the feed's last download brought, as the read marks know it; a feed
        // they do not know goes by the dates.
        const std::string reading_name = hooks_.reading ? reading_key(feed) : std::string();
        const bool by_identity =
            query_.new_only && hooks_.reading && hooks_.reading->knows(reading_name);
        date_texts_.clear();
        date_ends_.clear();
        taken_.clear();
        // Items are tested before they are copied out of the document: most are not found.
        const auto wanted = [&](const item_preview& item) {
            date_texts_ += item.date;
            date_ends_.push_back(date_texts_.size());
            if (query_.new_only && !by_identity && !is_new(item.date, previous))
                return false;
            if (!matcher_.holds(item.title, document.encoding) &&
                !matcher_.holds(item.description, document.encoding))
                return false;
            taken_.push_back(date_ends_.size() - 1);
            return true;
        };
        if (!document.parse_file(path, wanted) || document.is_html)
            return;
        // Identities are known only for the items taken, the few that hold the query.
        if (by_identity)
            keep_only_new(document, reading_name);
        const source_encoding from = encoding_of(document.encoding);
        feed_title_.reset();
        add_found(node, feed, document, from, document.title, from);
        if (hooks_.items && !query_.new_only)
            search_kept(node, feed, document.title, from);
    }

private:
    // The deferred feeds read as they are without the index.
    void read_deferred(const platform::tree_view& tree, const std::string& feeds_dir) {
        uses_index_ = false;
        marked_.clear();
        for (const auto& [name, handle] : indexed_) {
            const platform::tree_node* node = tree.find(handle);
            if (const feed_t* feed = node ? record_of(*node) : nullptr)
                search_feed(*node, *feed, feeds_dir + document_file_name(*feed));
        }
    }

    // The feed's items that left its document, searched as its own were; they are held in
    // windows-1251. `title` is the document's, in `title_from`.
    void search_kept(const platform::tree_node& node, const feed_t& feed, std::string title,
                     source_encoding title_from) {
        std::vector<items::stored_item> stored = hooks_.items->feed_items(reading_key(feed));
        channel_t& document = document_;
        document.clear();
        document.encoding = "windows-1251";
        date_texts_.clear();
        date_ends_.clear();
        taken_.clear();
        for (items::stored_item& item : stored) {
            if (item.in_document)
                continue;
            date_texts_ += item.fields.date;
            date_ends_.push_back(date_texts_.size());
            if (!matcher_.holds(item.fields.title, document.encoding) &&
                !matcher_.holds(item.fields.description, document.encoding))
                continue;
            taken_.push_back(date_ends_.size() - 1);
            document.items.push_back(std::move(item.fields));
        }
        if (!document.items.empty())
            add_found(node, feed, document, source_encoding::as_is, title, title_from);
    }

    // The feed's title as the results name it, made once per feed and only when it is needed.
    const std::string& feed_title(const std::string& title, source_encoding from) {
        if (!feed_title_) {
            std::string shown = title;
            convert(shown, from);
            decode_for_result_page(shown);
            feed_title_ = page_text(shown);
        }
        return *feed_title_;
    }

    // Moves the items taken from `document` that the page keeps to the results, as it shows
    // them; every one is counted.
    void add_found(const platform::tree_node& node, const feed_t& feed, channel_t& document,
                   source_encoding from, const std::string& title, source_encoding title_from) {
        const std::vector<date_time> keys = sort_keys();
        bool resolved = false;
        for (size_t i = 0; i < document.items.size(); ++i) {
            ++found_;
            if (hooks_.show_status)
                hooks_.show_status(1, tr_text("view", "Найдено: ") + std::to_string(found_));
            found_item candidate{keys[i], found_, {}};
            // An item older than every one the page keeps is only counted: of a broad query
            // most are, and they are never made ready for the page.
            if (kept_limit_ && kept_.size() == kept_limit_ &&
                !goes_before(candidate, kept_.front()))
                continue;
            if (!resolved) {
                if (feed.xmlUrl.is_set())
                    document.resolve_links(feed.xmlUrl.value());
                resolved = true;
            }
            candidate.item = std::move(document.items[i]);
            prepare_for_page(candidate.item, from, feed_title(title, title_from), node);
            keep(std::move(candidate));
        }
    }

    // The date text of item `index` of the document last searched.
    std::string_view date_text(size_t index) const {
        const size_t begin = index == 0 ? 0 : date_ends_[index - 1];
        return std::string_view(date_texts_).substr(begin, date_ends_[index] - begin);
    }

    static void prepare_for_page(item_t& item, source_encoding from,
                                 const std::string& channel_title,
                                 const platform::tree_node& node) {
        convert(item.date, from);
        convert(item.title, from);
        convert(item.description, from);
        convert(item.author, from);
        // Decoded here as the page will show them, so that the marks go where the page
        // has text, also in markup the feed wrote escaped.
        decode_item_for_page(item, result_page_encoding);
        escape_item_texts(item);
        if (!channel_title.empty())
            item.author += " (" + channel_title + ")";
        item.author =
            "<a href=\"feed://" + std::to_string(node.handle()) + "\">" + item.author + "</a>";
    }

    // The page's items as a heap with the last of them on top, at most kept_limit_.
    void keep(found_item item) {
        kept_.push_back(std::move(item));
        std::push_heap(kept_.begin(), kept_.end(), goes_before);
        if (kept_limit_ && kept_.size() > kept_limit_) {
            std::pop_heap(kept_.begin(), kept_.end(), goes_before);
            kept_.pop_back();
        }
    }

    // The dates the items taken from the document sort by: their own, or for a date that
    // cannot be read the one its neighbours in the document have (placed_item_dates).
    std::vector<date_time> sort_keys() const {
        std::vector<std::optional<date_time>> own(taken_.size());
        bool any_unreadable = false;
        for (size_t k = 0; k < taken_.size(); ++k) {
            const std::string_view text = date_text(taken_[k]);
            if (text.empty())
                continue;
            const date_parser date{std::string(text)};
            if (date.parsed())
                own[k] = date.value();
            else
                any_unreadable = true;
        }
        if (any_unreadable) {
            std::vector<std::optional<date_time>> all(date_ends_.size());
            std::vector<bool> unreadable(date_ends_.size(), false);
            for (size_t i = 0; i < date_ends_.size(); ++i) {
                const std::string_view text = date_text(i);
                if (text.empty())
                    continue;
                const date_parser date{std::string(text)};
                if (date.parsed())
                    all[i] = date.value();
                else
                    unreadable[i] = true;
            }
            place_unreadable_dates(all, unreadable);
            for (size_t k = 0; k < taken_.size(); ++k)
                own[k] = all[taken_[k]];
        }
        std::vector<date_time> keys;
        keys.reserve(own.size());
        for (const auto& date : own)
            keys.push_back(date.value_or(0));
        return keys;
    }

    void keep_only_new(channel_t& document, const std::string& reading_name) {
        size_t kept = 0;
        for (size_t i = 0; i < document.items.size(); ++i) {
            if (!hooks_.reading
                     ->brought_by_last_download(reading_name, identity_key(document.items[i].id))
                     .value_or(false))
                continue;
            if (kept != i) {
                document.items[kept] = std::move(document.items[i]);
                taken_[kept] = taken_[i];
            }
            ++kept;
        }
        document.items.resize(kept);
        taken_.resize(kept);
    }

    static bool is_new(std::string_view item_date, const std::string& previous) {
        const date_parser date{std::string(item_date)};
        return !date.parsed() || date.is_later_than(std::string_view(previous));
    }

    static void decode_for_result_page(std::string& text) {
        decode_markup_entities_in_place(text, !page_takes_ansi(result_page_encoding));
        disarm_base_elements(text);
    }

    search_query query_; // its text lower-cased unless the case must match
    search_matcher matcher_;
    const search_hooks& hooks_;
    std::string typed_; // the query as typed
    bool uses_index_ = false;
    items::query_problem problem_ = items::query_problem::none;
    std::vector<std::string> marked_;
    std::string index_notice_;
    // The feeds the store knows, and those of them left to the index, by their identity.
    std::unordered_set<std::string> known_;
    std::unordered_map<std::string, platform::node_handle> indexed_;
    // Kept from feed to feed, with the room it grew to.
    channel_t document_;
    // The date texts of the document's items one after the other, where each ends, and which
    // items were taken.
    std::string date_texts_;
    std::vector<size_t> date_ends_;
    std::vector<size_t> taken_;
    // The newest items found so far, as many as the page asked for needs (0: all).
    std::vector<found_item> kept_;
    size_t kept_limit_ = 0;
    size_t found_ = 0;
    // The title of the feed being searched as the results show it, once made.
    std::optional<std::string> feed_title_;
};

// Which matches the page shows, when it does not show them all, and the way to the next.
void describe_page(channel_t& result, const search_query& query, size_t found) {
    const size_t shown_end = query.skip + result.items.size();
    if (query.skip > 0 && !result.items.empty())
        result.description += tr_text("view", "<br>Совпадения с ") +
                              std::to_string(query.skip + 1) + tr_text("view", " по ") +
                              std::to_string(shown_end) + tr_text("view", " из ") +
                              std::to_string(found) + ".";
    if (query.page_size == 0 || found <= shown_end)
        return;
    const size_t more = found - shown_end;
    result.description += tr_text("view", "<br>Ещё совпадений: ") + std::to_string(more) +
                          ". <a href=\"" + std::string(next_results_address) +
                          tr_text("view", "\">Показать следующие ") +
                          std::to_string(std::min(more, query.page_size)) + "</a>";
}

// Marks the matches of the query in the items in their order on the page, within the
// budget; an empty query is found everywhere and has nothing to mark. An item the query as
// typed is not found in has its words marked, each where it is (`words`: none when the
// query was looked for as typed).
bool mark_items(std::vector<item_t>& items, const std::string& query,
                const std::vector<std::string>& words, bool match_case) {
    mark_budget budget;
    std::string folded;
    if (query.empty())
        return false;
    for (item_t& item : items) {
        const size_t allowed = std::min(budget.per_item, budget.page_left);
        size_t marks =
            mark_in_text(item.title, query, match_case, allowed, budget.exhausted, folded);
        marks += mark_in_text(item.description, query, match_case, allowed - marks,
                              budget.exhausted, folded);
        if (marks == 0)
            for (const std::string& word : words) {
                marks += mark_in_text(item.title, word, match_case, allowed - marks,
                                      budget.exhausted, folded);
                marks += mark_in_text(item.description, word, match_case, allowed - marks,
                                      budget.exhausted, folded);
            }
        budget.page_left -= marks;
    }
    return budget.exhausted;
}

} // namespace

search_matcher::search_matcher(const search_query& query)
    : query_(query.text), match_case_(query.match_case) {
    if (!match_case_)
        lower_case(query_);
    if (same_in_utf8(query_))
        utf8_query_ = ansi_to_utf8(query_);
}

// A UTF-8 text is searched as it is where that gives the same answer.
bool search_matcher::holds(std::string_view text, std::string_view encoding) {
    const source_encoding from = encoding_of(encoding);
    if (from == source_encoding::as_is)
        return find_query(text, query_, match_case_, scratch_) != std::string::npos;
    if (from == source_encoding::utf8 && utf8_query_) {
        if (match_case_)
            return find_text(text, *utf8_query_) != std::string::npos;
        fold_utf8(text, scratch_);
        return find_text(scratch_, *utf8_query_) != std::string::npos;
    }
    if (from == source_encoding::utf8) {
        utf8_to_ansi(text, scratch_);
    } else if (from == source_encoding::latin) {
        scratch_ = latin_to_ansi(text);
    } else {
        scratch_.assign(text);
        koi8r_to_1251(scratch_);
    }
    if (!match_case_)
        lower_case(scratch_);
    return find_text(scratch_, query_) != std::string::npos;
}

bool is_searched(const platform::tree_node& node, const search_query& query, bool numbered) {
    const feed_t* record = record_of(node);
    if (!record || is_folder(*record) || is_paused(*record))
        return false;
    if (query.new_only && (numbered || !query.new_since_any_run)) {
        const feed_state state = record->download_state;
        const bool updated =
            state == feed_state::new_items || (!numbered && state == feed_state::nothing_new);
        if (!updated)
            return false;
    }
    return !query.selected_only || below_selection(node);
}

void for_each_searched_feed(const platform::tree_view& tree, const search_query& query,
                            bool numbered, const search_hooks& hooks,
                            const std::function<void(platform::tree_node&, feed_t&)>& visit) {
    // The window processes messages between feeds, and the user may change the tree then.
    std::vector<platform::node_handle> handles;
    handles.reserve(tree.size());
    tree.for_each([&](platform::tree_node& node) { handles.push_back(node.handle()); });
    for (const platform::node_handle handle : handles) {
        if (hooks.process_messages)
            hooks.process_messages();
        if (hooks.keep_going && !hooks.keep_going())
            break;
        platform::tree_node* node = tree.find(handle);
        if (!node || !is_searched(*node, query, numbered))
            continue;
        feed_t& feed = *record_of(*node);
        if (hooks.show_status)
            hooks.show_status(0, tr_text("view", "Поиск: ") + decode_entities(feed.title.value()));
        visit(*node, feed);
    }
}

channel_t search_news(const platform::tree_view& tree, const std::string& feeds_dir,
                      const search_query& query, const search_hooks& hooks) {
    const auto began = std::chrono::steady_clock::now();
    marked_search search(query, hooks);
    channel_t result;
    const std::string shown_query = query_page_text(search.query_text());
    result.description = tr_text("view", "Результат поиска: ") + shown_query;
    if (hooks.show_status)
        hooks.show_status(1, tr_text("view", "Поиск..."));
    size_t searched = 0;
    for_each_searched_feed(tree, query, false, hooks, [&](platform::tree_node& node, feed_t& feed) {
        ++searched;
        if (search.finds_through_index(feed))
            search.defer_to_index(node, feed);
        else
            search.search_feed(node, feed, feeds_dir + document_file_name(feed));
    });
    search.search_indexed(tree, feeds_dir);
    result.title = tr_text("view", "Поиск: ") + shown_query;
    if (!search.index_notice().empty()) {
        result.description += "<br>" + page_text(search.index_notice());
        if (hooks.show_status)
            hooks.show_status(0, search.index_notice());
    }
    // An empty page would leave the user guessing whether the search ran at all.
    if (search.found() == 0) {
        result.description += tr_text("view", "<br>Ничего не найдено.");
        if (const std::string problem = search.problem_text(); !problem.empty())
            result.description += " " + page_text(problem);
        if (query.new_only)
            result.description += searched
                                      ? tr_text("view", " Поиск шёл только в новом.")
                                      : tr_text("view", " Поиск шёл только в новом, а новых "
                                                        "новостей с начала работы программы нет.");
    }
    result.items = search.take_page();
    describe_page(result, query, search.found());
    if (mark_items(result.items, search.query_text(), search.marked_words(), query.match_case))
        result.description +=
            tr_text("view", "<br>Отмечены не все совпадения: их слишком много для одной страницы.");
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    if (hooks.show_status)
        hooks.show_status(2, elapsed_text(elapsed.count()));
    return result;
}

const std::string& render_news_search(rss2html& generator, const platform::tree_view& tree,
                                      const std::string& feeds_dir, const search_query& query,
                                      const search_hooks& hooks) {
    channel_t result = search_news(tree, feeds_dir, query, hooks);
    generator.process_messages = hooks.process_messages;
    const std::string& page = generator.render_channel(result, item_fields::page_markup);
    generator.process_messages = nullptr;
    if (hooks.show_status) {
        hooks.show_status(0, tr_text("view", "Готово"));
        hooks.show_status(1, tr_text("view", "Готово"));
    }
    return page;
}

std::string query_page_text(const std::string& query) {
    return page_text(query);
}

std::string elapsed_text(long long milliseconds) {
    std::string seconds = std::to_string(milliseconds / 1000);
    if (const long long fraction = milliseconds % 1000) {
        std::string digits = std::to_string(1000 + fraction).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        seconds += "," + digits;
    }
    return tr_text("view", "Время: ") + seconds + tr_text("view", " сек.");
}

} // namespace orvik
