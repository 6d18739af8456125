#pragma once
// The tolerant tag scanner: splits text at '<' and '>' into tokens. It never decodes
// entities and passes bytes through in whatever 8-bit encoding the text has.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::xml {

enum class tag_kind : unsigned char {
    open = 1,
    close = 2,
    text = 3,
    comment = 4,
    declaration = 5,
    cdata = 6,
};

// One token; the text points into the lexer's buffer and lives as long as that buffer.
struct tag {
    tag_kind kind;
    std::string_view text;
};

class lexer {
public:
    lexer() = default;
    // Scans at once; carriage returns are kept.
    explicit lexer(std::string text) { tokenize(std::move(text)); }

    // Reads the file in text mode and scans it with carriage returns made blanks.
    bool load(const std::string& path);
    bool read(std::istream& in);
    // Scans text taken as the new buffer. Comments (to "-->") and document types (past
    // an internal subset) are dropped. False at a '<' without '>', or a CDATA section,
    // comment or internal subset left open; the tokens found before stay.
    bool tokenize(std::string text);
    // The same as read, for text already in memory.
    bool read_text(std::string text);

    // For files that may be damaged: a '<' inside a tag (no well-formed tag holds one)
    // ends the text there and starts a new tag, and saw_damage() tells afterwards. Off by
    // default: it costs a search through every tag.
    void set_damage_check(bool on) { damage_check_ = on; }
    bool saw_damage() const { return saw_damage_; }

    const std::string& buffer() const;
    // The buffer itself, shared with the trees built from these tokens, which point into
    // it; null before the first scan.
    const std::shared_ptr<const std::string>& shared_buffer() const { return buffer_; }
    // The first encoding attribute of the declarations, as written; "" when none.
    std::string encoding() const;

    class iterator;
    iterator begin() const;
    iterator end() const;
    size_t size() const { return tokens_.size(); }
    tag operator[](size_t index) const { return view(tokens_[index]); }
    std::vector<tag> declarations() const;

private:
    struct token {
        uint32_t offset;
        uint32_t length;
        tag_kind kind;
    };
    enum class added { nothing, token, declaration };

    tag view(const token& t) const {
        return {t.kind, std::string_view(buffer_->data() + t.offset, t.length)};
    }
    // Text between two tags, blanks at its ends cut; nothing when only blanks are left.
    void add_text(size_t begin, size_t end);
    // [begin, end) runs from a '<' to its '>'.
    added add_tag(size_t begin, size_t end);
    void add_close_for_self_closing();

    std::shared_ptr<const std::string> buffer_;
    std::vector<token> tokens_;
    std::vector<token> declarations_;
    bool damage_check_ = false;
    bool saw_damage_ = false;
};

class lexer::iterator {
public:
    using value_type = tag;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    iterator() = default;
    iterator(const lexer* owner, size_t index) : owner_(owner), index_(index) {}
    tag operator*() const { return (*owner_)[index_]; }
    iterator& operator++() {
        ++index_;
        return *this;
    }
    iterator operator++(int) {
        iterator before = *this;
        ++index_;
        return before;
    }
    bool operator==(const iterator& other) const { return index_ == other.index_; }
    size_t index() const { return index_; }

private:
    const lexer* owner_ = nullptr;
    size_t index_ = 0;
};

inline lexer::iterator lexer::begin() const {
    return {this, 0};
}
inline lexer::iterator lexer::end() const {
    return {this, tokens_.size()};
}

} // namespace orvik::xml
