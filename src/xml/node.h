#pragma once
// The element tree. Copies of a node share its child and attribute lists, so a change
// made through one copy is seen through the other. Not safe for two threads at once.
// Names and texts of a built tree point into the scanned document, which the child
// lists keep alive; they are views, valid while the node is unchanged.

#include "xml/attribute.h"
#include "xml/borrowed_string.h"
#include "xml/lexer.h"
#include "xml/pool_allocator.h"
#include "xml/ptr_type.h"

#include <istream>
#include <list>
#include <ostream>
#include <string>
#include <string_view>

namespace orvik::xml {

class node;
using child_list = std::list<node, pool_allocator<node>>;
using attribute_list = std::list<attribute, pool_allocator<attribute>>;

template <> void ptr_type<child_list>::destroy(ptr_type<child_list>::impl* held);

enum class text_kind : unsigned char { plain = 1, cdata = 2 };

class node {
public:
    using iterator = child_list::iterator;
    using const_iterator = child_list::const_iterator;
    using attribute_iterator = attribute_list::iterator;
    using const_attribute_iterator = attribute_list::const_iterator;

    node() noexcept {} // not defaulted: value-initialising would zero the node first
    explicit node(std::string_view name) : name_(name) {}
    node(std::string_view name, std::string_view text, std::string_view attribute_text);
    // Name and attributes parsed from the text of a start tag, as the tree builder does.
    static node from_start_tag(std::string_view start_tag);
    explicit node(const lexer& tokens);

    node(const node&) = default;
    node& operator=(const node&) = default;
    node(node&&) noexcept = default;
    node& operator=(node&&) noexcept = default;
    virtual ~node() = default;

    // Reads the file in text mode and builds the tree; the result is the scanner's.
    virtual bool load(const std::string& path);

    bool read(std::istream& in);
    bool read_text(std::string text);
    bool write(std::ostream& out) const;
    // Scans without replacing carriage returns; the result is the tree builder's.
    bool parse(std::string text);
    bool build(const lexer& tokens);
    // The same over the tokens [first, end), which start with this element's start tag: one
    // element of a document read in some other way.
    bool build(const lexer& tokens, size_t first, size_t end);
    // Each element on a line of its own, indented by `unit` per level (no deeper than 32
    // levels, so the text stays linear in the document's size).
    std::string to_string(std::string_view unit = "    ", std::string_view indent = "") const;

    std::string_view name() const { return name_; }
    void set_name(std::string_view name) { name_.assign(name); }

    // Children in document order.
    iterator begin() { return children_.get().begin(); }
    iterator end() { return children_.get().end(); }
    const_iterator begin() const;
    const_iterator end() const;
    iterator find(std::string_view name);
    iterator find_next(std::string_view name, iterator after);
    // The first child of that name, appended empty when there is none.
    node& child(std::string_view name);
    node& add(const node& child);
    bool empty() const { return !children_.has_items(); }
    size_t size() const;
    // Releases the child and attribute lists; name, text and text kind stay.
    void clear();

    attribute_iterator attributes_begin() { return attributes_.get().begin(); }
    attribute_iterator attributes_end() { return attributes_.get().end(); }
    const_attribute_iterator attributes_begin() const;
    const_attribute_iterator attributes_end() const;
    attribute_iterator find_attribute(std::string_view name);
    const_attribute_iterator find_attribute(std::string_view name) const;
    bool has_attributes() const { return attributes_.has_items(); }
    // The first attribute of that name, appended (with `fallback`) when there is none.
    attribute& attr(std::string_view name, std::string_view fallback = "");
    void set_attr(const attribute& value);
    size_t parse_attributes(std::string_view text);

    std::string_view text() const { return text_; }
    void set_text(std::string_view value) { text_.assign(value); }
    enum text_kind text_kind() const { return text_kind_; }
    void set_text_kind(enum text_kind kind) { text_kind_ = kind; }
    // Takes a text or CDATA token as the element's text, as the tree builder takes what
    // follows a start tag; false, changing nothing, for any other token.
    bool take_text(const tag& token);
    node& set_cdata() {
        text_kind_ = text_kind::cdata;
        return *this;
    }

    // Cuts each name of this node and its descendants up to and including its first colon.
    void strip_prefixes();

private:
    friend class tree_builder;

    borrowed_string name_;
    borrowed_string text_;
    ptr_type<child_list> children_;
    ptr_type<attribute_list> attributes_;
    enum text_kind text_kind_ = text_kind::plain;
};

} // namespace orvik::xml
