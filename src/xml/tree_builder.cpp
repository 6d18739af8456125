// Builds the element tree from the scanner's tokens.
//
// Each element's end is the first close tag with the same first word at depth 0 after
// its start tag, searched only inside the parent's range. Searching that way for every
// start tag is quadratic on hostile input (a megabyte of unclosed tags), so the ends
// are found once for all tags beforehand: per first word, start tags are brackets that
// close tags match, which is exactly what the depth-counting search finds. A search
// bounded by the parent's range then succeeds exactly when the precomputed end lies
// inside that range. The elements are built with an explicit stack instead of one
// native frame per nesting level. Well-nested documents, nearly all real ones, are built
// in one pass with a stack of open elements instead, which gives the same tree.

#include "xml/node.h"
#include "xml/text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace orvik::xml {

namespace {

constexpr uint32_t no_end = UINT32_MAX;

// The open start tags of each first word. Documents use few distinct words, so a small
// open-addressing table beats a general hash map here.
class open_tags_by_word {
public:
    std::vector<uint32_t>& operator[](std::string_view word) {
        if ((words_.size() + 1) * 2 > slots_.size())
            grow();
        size_t slot = find_slot(slots_, word);
        if (slots_[slot] == empty) {
            slots_[slot] = static_cast<uint32_t>(words_.size());
            words_.push_back(word);
            stacks_.emplace_back();
        }
        return stacks_[slots_[slot]];
    }

private:
    static constexpr uint32_t empty = UINT32_MAX;

    static size_t hash(std::string_view word) {
        size_t h = 14695981039346656037ull;
        for (const char c : word)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }
    size_t find_slot(const std::vector<uint32_t>& slots, std::string_view word) const {
        const size_t mask = slots.size() - 1;
        size_t slot = hash(word) & mask;
        while (slots[slot] != empty && words_[slots[slot]] != word)
            slot = (slot + 1) & mask;
        return slot;
    }
    void grow() {
        std::vector<uint32_t> larger(slots_.empty() ? 64 : slots_.size() * 2, empty);
        for (uint32_t i = 0; i < words_.size(); ++i)
            larger[find_slot(larger, words_[i])] = i;
        slots_.swap(larger);
    }

    std::vector<uint32_t> slots_;
    std::vector<std::string_view> words_;
    std::vector<std::vector<uint32_t>> stacks_;
};

std::vector<uint32_t> match_ends(const lexer& tokens, size_t first, size_t end) {
    std::vector<uint32_t> ends(tokens.size(), no_end);
    open_tags_by_word open_by_word;
    for (size_t i = first; i < end; ++i) {
        const tag token = tokens[i];
        if (token.kind != tag_kind::open && token.kind != tag_kind::close)
            continue;
        std::vector<uint32_t>& stack = open_by_word[first_word(token.text)];
        if (token.kind == tag_kind::open) {
            stack.push_back(static_cast<uint32_t>(i));
        } else if (!stack.empty()) {
            ends[stack.back()] = static_cast<uint32_t>(i);
            stack.pop_back();
        }
    }
    return ends;
}

} // namespace

class tree_builder {
public:
    tree_builder(const lexer& tokens, size_t first, size_t end)
        : tokens_(tokens), source_(tokens.shared_buffer()), first_(first),
          end_(std::min(end, tokens.size())) {}

    bool build(node& root) {
        root.clear();
        if (first_ >= end_)
            return true;
        if (tokens_[first_].kind != tag_kind::open)
            return false;
        bool result = true;
        if (!build_nested(root, result))
            result = build_matched(root);
        // The root is in no list that keeps the document alive: it keeps its own copies.
        root.name_.assign(root.name_);
        root.text_.assign(root.text_);
        return result;
    }

private:
    // One pass for a well-nested document whose root closes at the last token: then every
    // close tag closes the innermost open element, as matching by word would find, and a
    // stack of open elements builds the same tree. False, leaving `root` as it was, at the
    // first close tag that does not fit or when elements are left open.
    bool build_nested(node& root, bool& result) {
        struct open_element {
            node* element;
            std::string_view word;
        };
        node built;
        built.text_ = root.text_;
        built.text_kind_ = root.text_kind_;
        std::vector<open_element> open;
        open.push_back({&built, first_word(tokens_[first_].text)});
        take_start_tag(built, tokens_[first_].text);
        const size_t count = end_;
        size_t index = first_ + 1;
        if (index < count - 1 && take_leading_text(built, tokens_[index]))
            ++index;
        for (; index < count; ++index) {
            const tag token = tokens_[index];
            if (token.kind == tag_kind::open) {
                node& child = children_of(*open.back().element).emplace_back();
                take_start_tag(child, token.text);
                open.push_back({&child, first_word(token.text)});
                if (index + 1 < count && take_leading_text(child, tokens_[index + 1]))
                    ++index;
            } else if (token.kind == tag_kind::close) {
                if (open.back().word != first_word(token.text))
                    return false;
                open.pop_back();
                if (open.empty())
                    break;
            } else {
                add_stray_text(*open.back().element, token);
                result = false;
            }
        }
        if (!open.empty() || index != count - 1)
            return false;
        root.name_ = std::move(built.name_);
        root.text_ = std::move(built.text_);
        root.text_kind_ = built.text_kind_;
        root.children_ = std::move(built.children_);
        root.attributes_ = std::move(built.attributes_);
        return true;
    }

    // Any token soup: each element's end is looked up in the ends matched by word.
    bool build_matched(node& root) {
        const std::vector<uint32_t> ends = match_ends(tokens_, first_, end_);
        bool result = true;
        std::vector<frame> stack;
        stack.push_back(start_element(root, first_, end_));
        while (!stack.empty()) {
            frame& current = stack.back();
            if (current.next >= current.end) {
                stack.pop_back();
                continue;
            }
            const size_t index = current.next;
            const tag token = tokens_[index];
            if (token.kind == tag_kind::open) {
                size_t last = ends[index];
                if (last == no_end || last >= current.end) {
                    last = index;
                    result = false;
                }
                current.next = last + 1;
                node& child = children_of(*current.element).emplace_back();
                stack.push_back(start_element(child, index, last + 1));
                continue;
            }
            add_stray_text(*current.element, token);
            current.next = index + 1;
            result = false;
        }
        return result;
    }

    struct frame {
        node* element;
        size_t next; // next token inside the element
        size_t end;  // one past the element's inner tokens
    };

    // Takes name, attributes and leading text of the element whose tokens are
    // [first, last); the last token is its end and is left out.
    frame start_element(node& element, size_t first, size_t last) {
        take_start_tag(element, tokens_[first].text);
        size_t next = first + 1;
        const size_t end = next < last ? last - 1 : last;
        if (next < end && take_leading_text(element, tokens_[next]))
            ++next;
        return {&element, next, end};
    }

    static void take_start_tag(node& element, std::string_view start_tag) {
        const auto name_end = tag_name_end(start_tag);
        element.name_.borrow(start_tag.substr(0, name_end));
        if (name_end != std::string_view::npos)
            element.parse_attributes(start_tag.substr(name_end + 1));
    }

public:
    // Text or CDATA right after a start tag is the element's text.
    static bool take_leading_text(node& element, const tag& token) {
        if (token.kind == tag_kind::text) {
            element.text_.borrow(token.text);
            element.text_kind_ = text_kind::plain;
            return true;
        }
        if (token.kind == tag_kind::cdata) {
            element.text_kind_ = text_kind::cdata;
            element.text_.borrow(token.text.size() >= 10
                                     ? token.text.substr(8, token.text.size() - 10)
                                     : std::string_view());
            return true;
        }
        return false;
    }

private:
    // A token where no text belongs: the element's text if it has none yet, otherwise an
    // element of its own with no name.
    void add_stray_text(node& element, const tag& token) {
        if (element.text_.empty())
            element.text_.borrow(token.text);
        else
            children_of(element).emplace_back().text_.assign(std::string(token.text) + '\n');
    }

    child_list& children_of(node& element) { return element.children_.get_keeping(source_); }

    const lexer& tokens_;
    const std::shared_ptr<const void> source_;
    const size_t first_, end_;
};

bool node::take_text(const tag& token) {
    if (!tree_builder::take_leading_text(*this, token))
        return false;
    // This element may outlive the scanned text it would borrow from.
    text_.assign(text_);
    return true;
}

bool node::build(const lexer& tokens) {
    return build(tokens, 0, tokens.size());
}

bool node::build(const lexer& tokens, size_t first, size_t end) {
    tree_builder builder(tokens, first, end);
    return builder.build(*this);
}

} // namespace orvik::xml
