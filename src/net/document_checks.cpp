#include "net/document_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace orvik {
namespace {

constexpr std::string_view blanks = " \t\r\n";
constexpr std::string_view name_ends = " \t\r\n/>";

bool is_blank(std::string_view text) {
    return text.find_first_not_of(blanks) == std::string_view::npos;
}

// Where the markup at an offset ends: the offset after it, or one of these.
constexpr size_t broken = std::string_view::npos;
constexpr size_t cut = broken - 1;

size_t or_cut(size_t found) {
    return found == std::string_view::npos ? cut : found;
}

// The '>' of a start tag outside quoted attribute values, from `from`.
size_t start_tag_end(std::string_view document, size_t from) {
    for (size_t at = from; at < document.size(); ++at) {
        const char c = document[at];
        if (c == '>')
            return at;
        if (c == '"' || c == '\'') {
            at = document.find(c, at + 1);
            if (at == std::string_view::npos)
                return cut;
        } else if (c == '<') {
            return broken;
        }
    }
    return cut;
}

// The '>' of a document type declaration starting at `from`, its internal subset skipped.
size_t declaration_end(std::string_view document, size_t from) {
    const size_t close = document.find('>', from);
    const size_t subset = document.find('[', from);
    if (subset == std::string_view::npos || subset > close)
        return or_cut(close);
    const size_t subset_end = document.find(']', subset);
    return subset_end == std::string_view::npos ? cut : or_cut(document.find('>', subset_end));
}

bool starts_name(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalpha(byte) || c == '_' || c == ':' || byte >= 0x80;
}

class markup_check {
public:
    explicit markup_check(std::string_view document) : document_(document) {}

    markup_state run() {
        size_t at = document_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        for (;;) {
            const size_t open = document_.find('<', at);
            const std::string_view text = document_.substr(at, open - std::min(at, open));
            // Text belongs inside the root only.
            if (open_.empty() && !is_blank(text))
                return markup_state::broken;
            if (open == std::string_view::npos)
                return root_seen_ && open_.empty() ? markup_state::well_formed
                                                   : markup_state::cut_short;
            at = markup(open);
            if (at == broken)
                return markup_state::broken;
            if (at == cut)
                return markup_state::cut_short;
        }
    }

private:
    // Checks the markup at `open` (a '<'); returns where the text after it starts.
    size_t markup(size_t open) {
        const std::string_view rest = document_.substr(open);
        for (const std::string_view begun : {"<!--", "<![CDATA["})
            if (rest.size() < begun.size() && begun.starts_with(rest))
                return cut;
        if (rest.starts_with("<!--"))
            return after(document_.find("-->", open + 4), 3);
        if (rest.starts_with("<![CDATA["))
            return open_.empty() ? broken : after(document_.find("]]>", open + 9), 3);
        if (rest.starts_with("<?"))
            return after(document_.find("?>", open + 2), 2);
        if (rest.starts_with("<!"))
            return root_seen_ ? broken : after(declaration_end(document_, open + 2), 1);
        if (rest.starts_with("</"))
            return end_tag(open);
        return start_tag(open);
    }

    size_t start_tag(size_t open) {
        if (open + 1 >= document_.size())
            return cut;
        if (!starts_name(document_[open + 1]))
            return broken;
        if (open_.empty() && root_seen_)
            return broken; // a second root
        const size_t close = start_tag_end(document_, open + 1);
        if (close == cut || close == broken)
            return close;
        root_seen_ = true;
        if (document_[close - 1] != '/')
            open_.push_back(static_cast<std::uint32_t>(open + 1));
        return close + 1;
    }

    size_t end_tag(size_t open) {
        if (open_.empty())
            return broken;
        const size_t close = document_.find('>', open + 2);
        if (close == std::string_view::npos)
            return cut;
        const std::string_view name = document_.substr(open + 2, close - open - 2);
        const auto name_end = name.find_last_not_of(blanks);
        if (name_end == std::string_view::npos ||
            name.substr(0, name_end + 1) != name_at(open_.back()))
            return broken;
        open_.pop_back();
        return close + 1;
    }

    std::string_view name_at(std::uint32_t start) const {
        const std::string_view rest = document_.substr(start);
        return rest.substr(0, rest.find_first_of(name_ends));
    }

    static size_t after(size_t found, size_t length) {
        return found == std::string_view::npos || found == cut ? cut : found + length;
    }

    std::string_view document_;
    // Where the names of the open elements start; four bytes a level, since a hostile
    // document may nest millions deep.
    std::vector<std::uint32_t> open_;
    bool root_seen_ = false;
};

// What parsing takes, measured over hostile and ordinary documents (bench/update_memory.sh)
// and rounded up: the tree costs most, per tag and per attribute (an '=' outside a tag
// counts too, which only errs on the safe side); text is copied a few times on its way into
// the items and the page.
constexpr std::size_t bytes_per_document_byte = 8;
constexpr std::size_t bytes_per_tag = 128;
constexpr std::size_t bytes_per_attribute = 96;

} // namespace

markup_state check_markup(std::string_view document) {
    if (document.size() > UINT32_MAX)
        return markup_state::broken;
    return markup_check(document).run();
}

std::size_t parse_memory_estimate(std::string_view document) {
    std::size_t tags = 0;
    std::size_t attributes = 0;
    for (const char c : document) {
        tags += c == '<';
        attributes += c == '=';
    }
    return document.size() * bytes_per_document_byte + tags * bytes_per_tag +
           attributes * bytes_per_attribute;
}

} // namespace orvik
