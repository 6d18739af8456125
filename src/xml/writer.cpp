// The writer: indented text, nothing escaped, no XML declaration. Walks the tree with
// an explicit stack so that deep documents do not exhaust the native stack.
//
// Values reach the tree from servers and damaged files, so a name, value or text may
// hold control characters that XML 1.0 forbids even as references; one of them makes the
// whole file unreadable for every other program. The writer drops them: they carry no
// text a reader could show, and a stand-in would change an ETag as much as dropping does.

#include "xml/node.h"

#include <algorithm>
#include <vector>

namespace orvik::xml {

namespace {

// Bytes 0-31 other than tab, line feed and carriage return.
bool forbidden_in_xml(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

void append_xml_text(std::string& out, std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (forbidden_in_xml(text[i])) {
            out.append(text, start, i - start);
            start = i + 1;
        }
    out.append(text, start);
}

// Indentation stops growing at this depth: indenting by the full depth makes a deeply
// nested document's text grow with the square of its depth.
constexpr size_t max_indented_depth = 32;

void append_indent(std::string& out, std::string_view indent, std::string_view unit, size_t depth) {
    out += indent;
    for (size_t i = 0; i < std::min(depth, max_indented_depth); ++i)
        out += unit;
}

} // namespace

std::string node::to_string(std::string_view unit, std::string_view indent) const {
    struct frame {
        const node* element;
        const_iterator next_child;
    };
    std::string out;
    std::vector<frame> stack;

    auto open = [&](const node& element) {
        const size_t depth = stack.size();
        const bool has_children = !element.empty();
        if (!element.name_.empty()) {
            append_indent(out, indent, unit, depth);
            out += '<';
            append_xml_text(out, element.name_);
            for (auto a = element.attributes_begin(); a != element.attributes_end(); ++a) {
                out += ' ';
                append_xml_text(out, a->name);
                out += "=\"";
                append_xml_text(out, a->value);
                out += '"';
            }
            out += '>';
        }
        if (has_children)
            out += '\n';
        if (!element.text_.empty()) {
            if (has_children)
                append_indent(out, indent, unit, depth + 1);
            if (element.text_kind_ == text_kind::cdata) {
                out += "<![CDATA[";
                append_xml_text(out, element.text_);
                out += "]]>";
            } else {
                append_xml_text(out, element.text_);
            }
            if (has_children)
                out += '\n';
        }
        stack.push_back({&element, element.begin()});
    };

    auto close = [&](const node& element) {
        const size_t depth = stack.size();
        const bool has_children = !element.empty();
        if (has_children)
            append_indent(out, indent, unit, depth);
        if (element.name_.empty())
            return;
        if (element.text_.empty() && !has_children) {
            out.back() = ' ';
            out += "/>\n";
        } else {
            out += "</";
            append_xml_text(out, element.name_);
            out += ">\n";
        }
    };

    open(*this);
    while (!stack.empty()) {
        frame& current = stack.back();
        if (current.next_child != current.element->end()) {
            const node& child = *current.next_child++;
            open(child);
            continue;
        }
        const node& element = *current.element;
        stack.pop_back();
        close(element);
    }
    return out;
}

} // namespace orvik::xml
