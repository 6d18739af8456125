#include "content/feed_links.h"

#include "content/addresses.h"
#include "content/charset_detector.h"
#include "content/encoding.h"
#include "xml/lexer.h"

#include <string_view>
#include <unordered_set>

namespace orvik {

namespace {

std::string attribute_of(const orvik::xml::node& element, std::string_view name) {
    const auto found = element.find_attribute(name);
    return found == element.attributes_end() ? std::string() : found->value;
}

bool is_feed_type(const std::string& type) {
    return type == "application/rss+xml" || type == "application/atom+xml" ||
           type == "application/rdf+xml" || type == "application/feed+json";
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool is_web_address(std::string_view address) {
    return starts_with_ignoring_case(address, "http://") ||
           starts_with_ignoring_case(address, "https://");
}

// Only what can be subscribed to: a page can point its links anywhere (script, local file,
// inline data). A relative address with no base to resolve it is offered as written, for
// the user to complete; a fragment only names a place in the page itself.
bool is_subscribable(std::string_view address) {
    if (address.empty() || address.front() == '#')
        return false;
    for (const char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return !has_scheme(address) || is_web_address(address) ||
           starts_with_ignoring_case(address, "feed:");
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f";
    const size_t first = text.find_first_not_of(blanks);
    // Without this return an all-blank text would make substr throw, as its start would be npos.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

const orvik::xml::node* head_of(const orvik::xml::node& root) {
    for (const orvik::xml::node& child : root)
        if (child.name() == "head")
            return &child;
    return nullptr;
}

// What relative links resolve against: the head's <base href> (itself resolved against the
// page's address), else the page's address, else its canonical link; "" when none of them
// is a web address.
std::string link_base(const orvik::xml::node& head, std::string_view page_address) {
    std::string base, canonical;
    for (const orvik::xml::node& element : head) {
        if (base.empty() && element.name() == "base")
            base = trimmed(attribute_of(element, "href"));
        else if (canonical.empty() && element.name() == "link" &&
                 attribute_of(element, "rel") == "canonical")
            canonical = trimmed(attribute_of(element, "href"));
    }
    for (std::string candidate : {resolve_address(page_address, base), std::string(page_address),
                                  resolve_address(page_address, canonical)})
        if (is_web_address(candidate))
            return candidate;
    return {};
}

} // namespace

std::vector<feed_link> FindFeedLinks(const orvik::xml::node& root, std::string_view page_address) {
    std::vector<feed_link> links;
    const orvik::xml::node* head = head_of(root);
    if (!head)
        return links;
    const std::string base = link_base(*head, trimmed(page_address));
    std::unordered_set<std::string> seen;
    for (const orvik::xml::node& element : *head) {
        if (element.name() != "link" || attribute_of(element, "rel") != "alternate" ||
            !is_feed_type(attribute_of(element, "type")))
            continue;
        std::string address(trimmed(attribute_of(element, "href")));
        if (!is_subscribable(address))
            continue;
        if (!base.empty() && !has_scheme(address))
            address = resolve_address(base, address);
        if (seen.insert(address).second)
            links.push_back({attribute_of(element, "title"), std::move(address)});
    }
    return links;
}

std::vector<feed_link> find_feed_links_in_page(std::string page, std::string_view page_address) {
    orvik::xml::lexer tokens;
    tokens.read_text(std::move(page));
    const std::string encoding = document_encoding(tokens.encoding(), tokens.buffer());
    orvik::xml::node root;
    root.build(tokens);
    std::vector<feed_link> links = FindFeedLinks(root, page_address);
    for (feed_link& link : links) {
        convert_to_ansi(link.title, encoding);
        convert_to_ansi(link.address, encoding);
    }
    return links;
}

} // namespace orvik
