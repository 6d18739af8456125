// The sync's side of the feed tree: the list's feeds for a sync, and the server's feeds put
// into the list.

#include "sync/sync.h"

#include "content/character_references.h"
#include "content/charset_detector.h"
#include "content/entities.h"
#include "feeds/feed_node.h"
#include "reading/reading_marks.h"
#include "sync/ttrss_client.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_set>

namespace orvik::sync {

namespace {

// Cut to at most `bytes`, at the start of a character.
std::string cut_utf8(std::string text, std::size_t bytes) {
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

std::string clean_name(const std::string& text) {
    std::string out = printable(cut_utf8(text, longest_name));
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!out.empty() && blank(static_cast<unsigned char>(out.back())))
        out.pop_back();
    out.erase(out.begin(), std::find_if_not(out.begin(), out.end(), [&](char c) {
                  return blank(static_cast<unsigned char>(c));
              }));
    return out;
}

bool taken_scheme(const std::string& address) {
    std::string start = address.substr(0, 13);
    std::transform(start.begin(), start.end(), start.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "feed:" names a feed by its own address: "feed://host/..." or "feed:https://host/...".
    if (start.starts_with("feed:") && !start.starts_with("feed://"))
        start.erase(0, 5);
    return start.starts_with("http://") || start.starts_with("https://") ||
           start.starts_with("feed://");
}

} // namespace

std::optional<new_feed> acceptable_feed(const new_feed& feed) {
    if (feed.address.size() > longest_address || !is_utf8(feed.address) ||
        !taken_scheme(feed.address) ||
        std::any_of(feed.address.begin(), feed.address.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return std::nullopt;
    new_feed out;
    out.address = feed.address;
    out.title = clean_name(is_utf8(feed.title) ? feed.title : std::string());
    out.folder = clean_name(is_utf8(feed.folder) ? feed.folder : std::string());
    return out;
}

std::vector<local_feed> local_feeds(const platform::tree_view& tree, const feed_paths& paths) {
    std::vector<local_feed> out;
    tree.for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (!record || is_folder(*record))
            return;
        local_feed feed;
        feed.address = text_to_utf8(decode_entities(record->xmlUrl.value()));
        const platform::tree_node* top = &node;
        while (top->parent())
            top = top->parent();
        if (top != &node)
            if (const feed_t* folder = record_of(*top))
                feed.folder = text_to_utf8(decode_entities(folder->title.value()));
        feed.reading_key = reading_key(*record);
        feed.document_path = paths.document_path(*record);
        out.push_back(std::move(feed));
    });
    return out;
}

std::size_t add_feeds_until(platform::tree_view& tree, const std::vector<new_feed>& feeds,
                            std::size_t next, std::chrono::steady_clock::time_point until,
                            std::vector<platform::tree_node*>& added) {
    if (next >= feeds.size())
        return feeds.size();
    // Looked up once per slice: between slices the user may have changed the tree.
    std::map<std::string, platform::tree_node*> folders;
    for (size_t i = 0; i < tree.top_count(); ++i) {
        platform::tree_node* top = tree.top(i);
        if (const feed_t* record = record_of(*top);
            record && is_folder(*record) && !is_item_view(*record))
            folders.emplace(record->title.value(), top);
    }
    std::unordered_set<std::string> taken;
    tree.for_each([&](platform::tree_node& node) {
        if (const feed_t* record = record_of(node); record && !is_folder(*record))
            taken.insert(feed_file_name(*record));
    });
    do {
        const new_feed& feed = feeds[next++];
        platform::tree_node* parent = nullptr;
        if (!feed.folder.empty()) {
            const std::string title = escape_xml(text_from_utf8(feed.folder));
            auto& slot = folders[title];
            if (!slot) {
                auto folder = std::make_unique<feed_t>();
                folder->title = title;
                feed_t& made = *folder;
                slot = &tree.add(nullptr, node_caption(made, false), std::move(folder));
                apply_image(*slot);
            }
            parent = slot;
        }
        auto record = std::make_unique<feed_t>();
        record->title = escape_xml(text_from_utf8(feed.title.empty() ? feed.address : feed.title));
        record->xmlUrl = escape_xml(text_from_utf8(feed.address));
        record->state = std::string("active");
        record->count = std::string("0");
        record->countUpdated = std::string("0");
        record->dateModified = std::string("01.01.1950 00:00:00");
        record->datePrevious = std::string("01.01.1950 00:00:00");
        feed_t& made = *record;
        platform::tree_node& node = tree.add(parent, node_caption(made, false), std::move(record));
        apply_image(node);
        settle_file_name(node, taken);
        added.push_back(&node);
    } while (next < feeds.size() && std::chrono::steady_clock::now() < until);
    return next;
}

std::vector<platform::tree_node*> add_feeds(platform::tree_view& tree,
                                            const std::vector<new_feed>& feeds) {
    std::vector<platform::tree_node*> added;
    add_feeds_until(tree, feeds, 0, std::chrono::steady_clock::time_point::max(), added);
    return added;
}

} // namespace orvik::sync
