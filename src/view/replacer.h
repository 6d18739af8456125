#pragma once
// The template engine: fills a text template whose placeholders are written
// "%[name]%" with named values. Values are inserted as they are, never scanned again
// and never escaped.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvik {

class replacer {
public:
    replacer() = default;

    // Replaces both delimiters; the parsed template is dropped. An empty opening
    // delimiter makes the whole template literal text.
    void set_delimiters(std::string opening, std::string closing);
    // template := text; the parsed segments are dropped.
    void set_template(std::string text);
    const std::string& template_text() const { return template_; }

    // The value of a variable; an unknown name is added with the empty value.
    std::string& variable(const std::string& name);
    // Replaces this table with a copy of the other's.
    void copy_variables_from(const replacer& other);
    const std::map<std::string, std::string>& variables() const { return variables_; }

    // Renders through the segments (parsed once per template) into the output member.
    const std::string& render();
    // The same rendering appended to `out`, leaving the output member alone; for a
    // template rendered many times into one text.
    void render_append(std::string& out);
    // Renders in one pass straight from the template text into `out`; empties the
    // output member. Meant for templates used once.
    void render_into(std::string& out);
    const std::string& output() const { return output_; }

private:
    // (false, literal text) or (true, variable name).
    using segment = std::pair<bool, std::string>;

    void parse_segments();
    // Calls literal(text) and placeholder(name) in template order; an unmatched opening
    // delimiter is dropped and the text after it stays literal.
    template <class Literal, class Placeholder>
    void scan(Literal&& literal, Placeholder&& placeholder) const;

    std::vector<segment> segments_;
    // The text of each segment, with variables looked up once per parse or table: the
    // nodes of the map stay put until the table is replaced. A copied or moved replacer
    // starts without, so it never points into another's table.
    struct lookup_cache {
        std::vector<const std::string*> values;
        lookup_cache() = default;
        lookup_cache(const lookup_cache&) {}
        lookup_cache& operator=(const lookup_cache&) {
            values.clear();
            return *this;
        }
    };
    lookup_cache lookups_;
    std::string template_;
    std::string output_;
    std::string opening_ = "%[";
    std::string closing_ = "]%";
    std::map<std::string, std::string> variables_;
};

} // namespace orvik
