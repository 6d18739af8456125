#include "items/search_query.h"

#include "content/texts.h"
#include "items/index_text.h"

namespace orvik::items {

namespace {

bool parts_words(char byte) {
    return static_cast<unsigned char>(byte) <= ' ';
}

// Whether the index's tokenizer can make a word of it: any letter or digit, and every
// character beyond ASCII (of which the tokenizer knows the letters).
bool holds_word(std::string_view utf8) {
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
            (byte >= 'A' && byte <= 'Z'))
            return true;
    }
    return false;
}

// A string of the index's query language: the tokenizer makes its words, nothing in it is
// read as an operator. Quotes are doubled, though the parser leaves none inside.
std::string quoted(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

std::vector<query_term> split_terms(std::string_view text) {
    std::vector<query_term> terms;
    std::size_t i = 0;
    while (i < text.size()) {
        if (parts_words(text[i])) {
            ++i;
            continue;
        }
        query_term term;
        if (text[i] == '-') {
            term.excluded = true;
            ++i;
        }
        if (i < text.size() && text[i] == '"') {
            term.phrase = true;
            const std::size_t close = text.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            term.text = std::string(text.substr(i + 1, end - i - 1));
            i = end == text.size() ? end : end + 1;
        } else {
            const std::size_t begin = i;
            while (i < text.size() && !parts_words(text[i]) && text[i] != '"')
                ++i;
            term.text = std::string(text.substr(begin, i - begin));
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

} // namespace

std::vector<std::string> parsed_query::wanted() const {
    std::vector<std::string> texts;
    for (const query_term& term : terms)
        if (!term.excluded)
            texts.push_back(term.text);
    return texts;
}

parsed_query parse_query(std::string_view text) {
    parsed_query query;
    if (text.size() > max_query_bytes) {
        query.problem = query_problem::too_long;
        return query;
    }
    std::vector<std::string> found;
    std::vector<std::string> excluded;
    for (query_term& term : split_terms(text)) {
        const std::string words = index_text(term.text);
        if (!holds_word(words))
            continue;
        // A phrase is found as it is; a word also as the beginning of a longer one.
        std::string part = quoted(words);
        if (!term.phrase)
            part += '*';
        (term.excluded ? excluded : found).push_back(std::move(part));
        query.terms.push_back(std::move(term));
    }
    if (query.terms.size() > max_query_terms) {
        query.problem = query_problem::too_long;
    } else if (query.terms.empty()) {
        query.problem = query_problem::nothing_to_find;
    } else if (found.empty()) {
        query.problem = query_problem::only_excluded;
    }
    if (query.problem != query_problem::none) {
        query.terms.clear();
        return query;
    }
    std::string all = found.front();
    for (std::size_t i = 1; i < found.size(); ++i)
        all += " AND " + found[i];
    query.expression = excluded.empty() ? all : "(" + all + ")";
    for (const std::string& part : excluded)
        query.expression += " NOT " + part;
    return query;
}

std::string query_problem_text(query_problem problem) {
    switch (problem) {
    case query_problem::none:
        return {};
    case query_problem::nothing_to_find:
        return tr_text("items", "В запросе нет ни одного слова.");
    case query_problem::only_excluded:
        return tr_text(
            "items", "В запросе только слова с минусом: нужно хотя бы одно слово, которое ищется.");
    case query_problem::too_long:
        return tr_text("items", "Запрос слишком длинный.");
    }
    return {};
}

} // namespace orvik::items
