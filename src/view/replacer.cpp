/*
 * Fills a template by splitting it at the delimiters into literal text and variable names.
 * Repeated rendering keeps the parsed segments and a list of pointers to their texts, so a value
 * changed through a reference from variable() shows in the next rendering without a new lookup.
 * The single-use path skips both and scans the template directly.
 */
#include "view/replacer.h"

#include <string_view>

namespace orvik {

void replacer::set_delimiters(std::string opening, std::string closing) {
    opening_ = std::move(opening);
    closing_ = std::move(closing);
    // The lookups point into the segments as well as the variables, so both are dropped together.
    segments_.clear();
    lookups_.values.clear();
}

void replacer::set_template(std::string text) {
    template_ = std::move(text);
    segments_.clear();
    lookups_.values.clear();
}

std::string& replacer::variable(const std::string& name) {
    return variables_[name];
}

void replacer::copy_variables_from(const replacer& other) {
    // Replacing the table may free the nodes the lookups point to, so they are dropped; the
    // segments hold only names and stay valid.
    if (&other != this) {
        variables_ = other.variables_;
        lookups_.values.clear();
    }
}

template <class Literal, class Placeholder>
void replacer::scan(Literal&& literal, Placeholder&& placeholder) const {
    const std::string_view text = template_;
    // An empty delimiter would be found at every position, and the loop below would never advance.
    if (opening_.empty()) {
        if (!text.empty())
            literal(text);
        return;
    }
    size_t p = 0;
    for (;;) {
        const size_t open = text.find(opening_, p);
        if (open == std::string_view::npos)
            break;
        if (open > p)
            literal(text.substr(p, open - p));
        p = open + opening_.size();
        const size_t close = text.find(closing_, p);
        if (close != std::string_view::npos) {
            placeholder(text.substr(p, close - p));
            p = close + closing_.size();
        }
    }
    if (p < text.size())
        literal(text.substr(p));
}

void replacer::parse_segments() {
    scan([this](std::string_view text) { segments_.emplace_back(false, std::string(text)); },
         [this](std::string_view name) {
             if (!name.empty())
                 segments_.emplace_back(true, std::string(name));
         });
}

const std::string& replacer::render() {
    output_.clear();
    render_append(output_);
    return output_;
}

void replacer::render_append(std::string& out) {
    if (segments_.empty())
        parse_segments();
    // The sizes differ after a new parse, a replaced table or a copied replacer, all of which
    // leave the lookups empty.
    if (lookups_.values.size() != segments_.size()) {
        lookups_.values.clear();
        for (const segment& s : segments_)
            lookups_.values.push_back(s.first ? &variable(s.second) : &s.second);
    }
    for (const std::string* value : lookups_.values)
        out += *value;
}

void replacer::render_into(std::string& out) {
    out.clear();
    output_.clear();
    // The placeholder may create its variable, so the scan must not hold a reference
    // into the table; it only reads the template and the delimiters. A first pass
    // measures, so that a page of many items is not copied again as it grows.
    size_t size = 0;
    // This pass already creates any missing variables, so the second one finds the same values and
    // the measured size holds.
    scan([&size](std::string_view text) { size += text.size(); },
         [&size, this](std::string_view name) { size += variable(std::string(name)).size(); });
    out.reserve(size);
    scan([&out](std::string_view text) { out += text; },
         [&out, this](std::string_view name) { out += variable(std::string(name)); });
}

} // namespace orvik
