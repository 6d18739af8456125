#include "content/xhtml_content.h"

#include "xml/node.h"

namespace orvik {

namespace {

constexpr std::string_view blanks = " \t\r\n";

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string_view local_part(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The name at the start of a tag's text ("xhtml:div class=..." gives "xhtml:div").
std::string_view tag_name(std::string_view tag) {
    return tag.substr(0, std::min(tag.find_first_of(" \t\r\n/>"), tag.size()));
}

// The markup between the start and the end tag of a div around all of it, or all of it.
std::string_view without_wrapping_div(std::string_view markup) {
    markup = trimmed(markup);
    if (markup.size() < 2 || markup[0] != '<' || local_part(tag_name(markup.substr(1))) != "div")
        return markup;
    const size_t start_end = markup.find('>');
    if (start_end == std::string_view::npos || markup[start_end - 1] == '/')
        return {};
    std::string_view inner = markup.substr(start_end + 1);
    const size_t close = inner.rfind("</");
    if (close != std::string_view::npos && local_part(tag_name(inner.substr(close + 2))) == "div" &&
        trimmed(inner.substr(close)).back() == '>')
        inner = inner.substr(0, close);
    return trimmed(inner);
}

// The element's content as written in the document, or nothing when the element's name
// does not point into the document.
bool written_content(const xml::node& element, std::string_view document,
                     std::string_view& content) {
    const std::string_view name = element.name();
    const char* const begin = document.data();
    const char* const end = begin + document.size();
    if (name.empty() || name.data() <= begin || name.data() >= end)
        return false;
    const size_t name_at = static_cast<size_t>(name.data() - begin);
    if (document[name_at - 1] != '<')
        return false;
    const size_t start_end = document.find('>', name_at);
    if (start_end == std::string_view::npos || document[start_end - 1] == '/') {
        content = {};
        return true;
    }
    // The first end tag of the same name: XHTML has no element of a construct's name.
    const std::string close = "</" + std::string(name);
    size_t at = start_end + 1;
    for (;; at += close.size()) {
        at = document.find(close, at);
        if (at == std::string_view::npos)
            return false;
        const size_t after = at + close.size();
        if (after == document.size() || blanks.find(document[after]) != std::string_view::npos ||
            document[after] == '>')
            break;
    }
    content = document.substr(start_end + 1, at - start_end - 1);
    return true;
}

// The markup of a tree made without its document: as the writer gives it.
std::string rewritten_content(const xml::node& element) {
    std::string markup;
    for (const xml::node& child : element)
        markup += child.to_string("", "");
    return markup;
}

void append_escaped(std::string& out, std::string_view markup) {
    out.reserve(out.size() + markup.size() + markup.size() / 4);
    for (const char c : markup) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

bool is_xhtml_construct(xml::node& element) {
    const auto type = element.find_attribute("type");
    return type != element.attributes_end() && trimmed(type->value) == "xhtml";
}

std::string xhtml_content(const xml::node& element, std::string_view document) {
    std::string escaped;
    std::string_view content;
    if (written_content(element, document, content)) {
        append_escaped(escaped, without_wrapping_div(content));
    } else {
        const std::string markup = rewritten_content(element);
        append_escaped(escaped, without_wrapping_div(markup));
    }
    return escaped;
}

} // namespace orvik
