#include "content/feed_links.h"

#include "content/charset_detector.h"
#include "content/encoding.h"
#include "xml/lexer.h"

namespace orvik {

namespace {

std::string attribute_of(const orvik::xml::node& element, std::string_view name) {
    const auto found = element.find_attribute(name);
    return found == element.attributes_end() ? std::string() : found->value;
}

bool is_feed_type(const std::string& type) {
    return type == "application/rss+xml" || type == "application/atom+xml" ||
           type == "application/rdf+xml";
}

} // namespace

std::vector<feed_link> FindFeedLinks(const orvik::xml::node& root) {
    std::vector<feed_link> links;
    for (const orvik::xml::node& head : root) {
        if (head.name() != "head")
            continue;
        for (const orvik::xml::node& element : head)
            if (element.name() == "link" && attribute_of(element, "rel") == "alternate" &&
                is_feed_type(attribute_of(element, "type")))
                links.push_back({attribute_of(element, "title"), attribute_of(element, "href")});
        break;
    }
    return links;
}

std::vector<feed_link> find_feed_links_in_page(std::string page) {
    orvik::xml::lexer tokens;
    tokens.read_text(std::move(page));
    std::string encoding = tokens.encoding();
    if (encoding.empty())
        encoding = detect_charset(tokens.buffer());
    lower_case(encoding);
    orvik::xml::node root;
    root.build(tokens);
    std::vector<feed_link> links = FindFeedLinks(root);
    for (feed_link& link : links) {
        convert_to_ansi(link.title, encoding);
        convert_to_ansi(link.address, encoding);
    }
    return links;
}

} // namespace orvik
