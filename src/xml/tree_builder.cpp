// Builds the element tree from the scanner's tokens.
//
// Each element's end is the first close tag with the same first word at depth 0 after
// its start tag, searched only inside the parent's range. Searching that way for every
// start tag is quadratic on hostile input (a megabyte of unclosed tags), so the ends
// are found once for all tags beforehand: per first word, start tags are brackets that
// close tags match, which is exactly what the depth-counting search finds. A search
// bounded by the parent's range then succeeds exactly when the precomputed end lies
// inside that range. The elements are built with an explicit stack instead of one
// native frame per nesting level. Well-nested documents, nearly all real ones, take a
// cheaper path to the same ends.

#include "xml/node.h"
#include "xml/text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace orvikxml {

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

// In a well-nested document every close tag closes the innermost open element, which is
// also the latest open start tag of its word: one stack finds the same pairs as the
// matching by word, without hashing. False at the first close tag that does not fit.
bool match_nested_ends(const lexer& tokens, std::vector<uint32_t>& ends) {
    std::vector<uint32_t> open;
    const size_t count = tokens.size();
    for (size_t i = 0; i < count; ++i) {
        const tag token = tokens[i];
        if (token.kind == tag_kind::open) {
            open.push_back(static_cast<uint32_t>(i));
        } else if (token.kind == tag_kind::close) {
            if (open.empty() || first_word(tokens[open.back()].text) != first_word(token.text))
                return false;
            ends[open.back()] = static_cast<uint32_t>(i);
            open.pop_back();
        }
    }
    return true;
}

std::vector<uint32_t> match_ends(const lexer& tokens) {
    const size_t count = tokens.size();
    std::vector<uint32_t> ends(count, no_end);
    if (match_nested_ends(tokens, ends))
        return ends;
    std::fill(ends.begin(), ends.end(), no_end);
    open_tags_by_word open_by_word;
    for (size_t i = 0; i < count; ++i) {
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
    explicit tree_builder(const lexer& tokens)
        : tokens_(tokens), source_(tokens.shared_buffer()), ends_(match_ends(tokens)) {}

    bool build(node& root) {
        root.clear();
        const size_t count = tokens_.size();
        if (count == 0)
            return true;
        if (tokens_[0].kind != tag_kind::open)
            return false;
        bool result = true;
        std::vector<frame> stack;
        stack.push_back(start_element(root, 0, count));
        while (!stack.empty()) {
            frame& current = stack.back();
            if (current.next >= current.end) {
                stack.pop_back();
                continue;
            }
            const size_t index = current.next;
            const tag token = tokens_[index];
            if (token.kind == tag_kind::open) {
                size_t last = ends_[index];
                if (last == no_end || last >= current.end) {
                    last = index;
                    result = false;
                }
                current.next = last + 1;
                node& child = children_of(*current.element).emplace_back();
                stack.push_back(start_element(child, index, last + 1));
                continue;
            }
            node& element = *current.element;
            if (element.text_.empty())
                element.text_.borrow(token.text);
            else
                children_of(element).emplace_back().text_.assign(std::string(token.text) + '\n');
            current.next = index + 1;
            result = false;
        }
        // The root is in no list that keeps the document alive: it keeps its own copies.
        root.name_.assign(root.name_);
        root.text_.assign(root.text_);
        return result;
    }

private:
    struct frame {
        node* element;
        size_t next; // next token inside the element
        size_t end;  // one past the element's inner tokens
    };

    // Takes name, attributes and leading text of the element whose tokens are
    // [first, last); the last token is its end and is left out.
    frame start_element(node& element, size_t first, size_t last) {
        const auto start_tag = tokens_[first].text;
        const auto name_end = tag_name_end(start_tag);
        element.name_.borrow(start_tag.substr(0, name_end));
        if (name_end != std::string_view::npos)
            element.parse_attributes(start_tag.substr(name_end + 1));
        size_t next = first + 1;
        const size_t end = next < last ? last - 1 : last;
        if (next < end) {
            const tag token = tokens_[next];
            if (token.kind == tag_kind::text) {
                element.text_.borrow(token.text);
                element.text_kind_ = text_kind::plain;
                ++next;
            } else if (token.kind == tag_kind::cdata) {
                element.text_kind_ = text_kind::cdata;
                element.text_.borrow(token.text.size() >= 10
                                         ? token.text.substr(8, token.text.size() - 10)
                                         : std::string_view());
                ++next;
            }
        }
        return {&element, next, end};
    }

    child_list& children_of(node& element) { return element.children_.get_keeping(source_); }

    const lexer& tokens_;
    const std::shared_ptr<const void> source_;
    std::vector<uint32_t> ends_;
};

bool node::build(const lexer& tokens) {
    tree_builder builder(tokens);
    return builder.build(*this);
}

} // namespace orvikxml
