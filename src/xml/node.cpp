#include "xml/node.h"

#include "xml/text.h"

#include <vector>

namespace orvik::xml {

namespace {

// One shared list, so that begin() and end() of a childless node come from the same container and
// compare equal.
const child_list& no_children() {
    static const child_list empty;
    return empty;
}

const attribute_list& no_attributes() {
    static const attribute_list empty;
    return empty;
}

} // namespace

// Deleting a child list deletes its nodes, whose own lists would be deleted from inside
// that call, one native frame per level. Lists that die while a deletion is running are
// queued instead, so a tree a million levels deep is freed in a flat loop.
template <> void ptr_type<child_list>::destroy(ptr_type<child_list>::impl* held) {
    // Per thread, so trees freed on different threads never share a queue.
    thread_local std::vector<impl*> pending;
    thread_local bool deleting = false;
    pending.push_back(held);
    // A call from inside the loop below only queues its list; the outermost call deletes it.
    if (deleting)
        return;
    deleting = true;
    const chunk_arena::batched_frees batch;
    while (!pending.empty()) {
        impl* next = pending.back();
        // Popped before the delete, which may push more lists onto pending.
        pending.pop_back();
        delete next;
    }
    deleting = false;
}

node::node(std::string_view name, std::string_view text, std::string_view attribute_text)
    : name_(name), text_(text) {
    parse_attributes(attribute_text);
}

node node::from_start_tag(std::string_view start_tag) {
    node element;
    const auto end = tag_name_end(start_tag);
    element.name_.assign(start_tag.substr(0, end));
    // Without this test npos + 1 would wrap to 0, and a tag with only a name would have that name
    // parsed as attributes.
    if (end != std::string_view::npos)
        element.parse_attributes(start_tag.substr(end + 1));
    return element;
}

node::node(const lexer& tokens) {
    build(tokens);
}

node::const_iterator node::begin() const {
    const auto* list = children_.get_if();
    return list ? list->begin() : no_children().begin();
}

node::const_iterator node::end() const {
    const auto* list = children_.get_if();
    return list ? list->end() : no_children().end();
}

node::const_attribute_iterator node::attributes_begin() const {
    const auto* list = attributes_.get_if();
    return list ? list->begin() : no_attributes().begin();
}

node::const_attribute_iterator node::attributes_end() const {
    const auto* list = attributes_.get_if();
    return list ? list->end() : no_attributes().end();
}

size_t node::size() const {
    const auto* list = children_.get_if();
    return list ? list->size() : 0;
}

// The node's own name and text stay.
void node::clear() {
    children_.release();
    attributes_.release();
}

// Looks at direct children only and gives the first whose name matches byte for byte.
node::iterator node::find(std::string_view name) {
    auto& list = children_.get();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->name_.view() == name)
            return it;
    return list.end();
}

node::iterator node::find_next(std::string_view name, iterator after) {
    auto& list = children_.get();
    // The end iterator is handed back, as stepping past it is undefined. Any other iterator must
    // belong to this node's children.
    if (after == list.end())
        return after;
    for (auto it = std::next(after); it != list.end(); ++it)
        if (it->name_.view() == name)
            return it;
    return list.end();
}

// Finds or appends, so a lookup of a missing name changes the tree. With several children of one
// name, the first is returned.
node& node::child(std::string_view name) {
    const auto found = find(name);
    if (found != end())
        return *found;
    return children_.get().emplace_back(name);
}

node& node::add(const node& child) {
    return children_.get().emplace_back(child);
}

node::attribute_iterator node::find_attribute(std::string_view name) {
    auto& list = attributes_.get();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->name == name)
            return it;
    return list.end();
}

node::const_attribute_iterator node::find_attribute(std::string_view name) const {
    for (auto it = attributes_begin(); it != attributes_end(); ++it)
        if (it->name == name)
            return it;
    return attributes_end();
}

attribute& node::attr(std::string_view name, std::string_view fallback) {
    const auto found = find_attribute(name);
    if (found != attributes_end())
        return *found;
    return attributes_.get().emplace_back(trimmed(name, blanks),
                                          trimmed(fallback, attribute_value_trim));
}

// Replaces the value in place, keeping the attribute's position. Unlike attr(), it stores the text
// untrimmed.
void node::set_attr(const attribute& value) {
    const auto found = find_attribute(value.name);
    if (found != attributes_end())
        found->value = value.value;
    else
        attributes_.get().push_back(value);
}

size_t node::parse_attributes(std::string_view text) {
    size_t added = 0;
    for_each_attribute(text, [&](std::string_view name, std::string_view value) {
        attributes_.get().emplace_back(std::string(name), std::string(value));
        ++added;
    });
    return added;
}

// Cuts up to the first colon, in this node and all below it: "dc:date" becomes "date", "a:b:c"
// becomes "b:c".
void node::strip_prefixes() {
    std::vector<node*> pending{this};
    while (!pending.empty()) {
        node* current = pending.back();
        pending.pop_back();
        if (const auto colon = current->name_.view().find(':'); colon != std::string::npos)
            current->name_.remove_prefix(colon + 1);
        if (auto* list = current->children_.get_if())
            for (node& child : *list)
                pending.push_back(&child);
    }
}

bool node::load(const std::string& path) {
    std::string text;
    if (!read_text_file(path, text)) {
        // Without this, a failed load would leave the previous document's children and attributes
        // in place.
        clear();
        return false;
    }
    return read_text(std::move(text));
}

bool node::read(std::istream& in) {
    clear();
    lexer tokens;
    const bool scanned = tokens.read(in);
    // Built whatever the scan said; the caller learns of a cut-off document only from the result.
    build(tokens);
    return scanned;
}

bool node::read_text(std::string text) {
    clear();
    lexer tokens;
    const bool scanned = tokens.read_text(std::move(text));
    build(tokens);
    return scanned;
}

// Differs from read_text: carriage returns are kept, nothing is cleared first, and the result is
// that of build, not of the scan.
bool node::parse(std::string text) {
    const lexer tokens(std::move(text));
    return build(tokens);
}

bool node::write(std::ostream& out) const {
    if (!out)
        return false;
    out << to_string("    ", "");
    // Tested again after writing, so a stream that failed on the way gives false.
    return static_cast<bool>(out);
}

} // namespace orvik::xml
