#pragma once
// A parsed feed document: the channel's header fields and its items, with the text
// kept byte for byte as the document has it (no encoding conversion, no entity
// decoding) until a user applies the operations at the end.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

namespace xml {
class lexer;
class node;
} // namespace xml

struct item_t {
    std::string date; // as written; read with date_parser
    std::string title;
    std::string link;
    std::string description; // HTML allowed
    std::string author;
    std::string category;
    // What tells this item from the feed's others, trimmed but otherwise as written: the
    // RSS guid, the Atom id, the RSS 1.0 rdf:about, else the link, else a hash of title and
    // description ("#" and 16 hex digits), with how many items before it in the document
    // have the same texts when some have.
    std::string id;
    // What the item's relative addresses are written against: its xml:base over the feed's
    // link, then resolved against the document's address by resolve_links. Empty when none
    // is known yet.
    std::string base = {};
    std::string enclosure = {}; // the address of its attachment, as written; "" when none
};

// The identity of an item that names neither itself nor a link: "#" and 16 hex digits of a
// hash of its title and description.
std::string hashed_item_identity(std::string_view title, std::string_view description);

// An item's date, title and description as its item_t would hold them, before it is made.
struct item_preview {
    std::string_view date;
    std::string_view title;
    std::string_view description;
};

struct channel_t {
    // Real feeds hold a few thousand items at the most; a document of tens of thousands of
    // tiny items would only make a page dozens of times its size.
    static constexpr std::size_t max_items = 10000;

    std::vector<item_t> items; // in document order, the first max_items
    bool read_header = true;
    std::string raw_text; // the whole document, kept only for an HTML page
    std::string encoding; // lower case; "" when neither declared nor detected
    bool is_html = false;
    std::string title;
    std::string description;
    std::string link;
    std::string image;
    // Where the feed says it now lives (an iTunes new-feed-url), as written; "" for none.
    std::string new_address;

    channel_t() = default;
    explicit channel_t(const std::string& path) { parse_file(path); }

    // Empties everything but read_header.
    void clear();

    // Clears and parses the file; false only when the file cannot be read. A document
    // that scans only partly is parsed as far as it goes.
    bool parse_file(const std::string& path);
    // The same keeping only the items (of the first max_items) that `keep` takes: the
    // others are never copied out of the document.
    bool parse_file(const std::string& path, const std::function<bool(const item_preview&)>& keep);
    // Parses a document held in memory without clearing first; returns the item count.
    size_t parse_text(std::string text);
    // Takes the encoding, builds the tree and extracts; returns the item count. Every
    // document parsed, by whatever way in, passes here once.
    size_t parse(const orvik::xml::lexer& tokens);
    // Extracts from a tree that is already built (no encoding work); returns the count.
    size_t parse_element(orvik::xml::node& root);
    // Strips the prefixes of the tree's names, then reads the header and the items.
    size_t extract(orvik::xml::node& root);

    void add_item(const item_t& item) { items.push_back(item); }
    // Throws std::out_of_range for an index past the end.
    const item_t& item(size_t index) const { return items.at(index); }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }

    // Resolves the links that are still relative (the channel's link and image, the items'
    // links) against the address the document came from. Parsing resolves item links
    // against the document's xml:base and the channel's link already.
    void resolve_links(std::string_view document_address);

    // Converts title and description of the channel, and date, title, author and category
    // (with `all` also description) of every item, from `encoding` to windows-1251;
    // with `all` the encoding becomes "windows-1251".
    void convert_channel(std::string_view encoding, bool all);
    // Decodes character references in every field but the dates.
    void decode_channel_entities();
    // The same with the reduced tables used for text put into HTML pages.
    void decode_channel_markup_entities();
};

} // namespace orvik
