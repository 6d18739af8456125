#pragma once
// What a user types into a search, read as the search index's query: words that must all be
// found (each also as the beginning of a longer word), "phrases in quotes" found as they
// are, and -words or -"phrases" that must not be. The index is given an expression built
// here from the words alone, never the text as typed. Stateless and thread-safe.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::items {

// Why a query finds nothing without asking the index.
enum class query_problem {
    none,
    nothing_to_find, // no word at all: blank, or only quotes, minuses and other signs
    only_excluded,   // every word has a minus
    too_long,        // more than max_query_bytes or max_query_terms
};

struct query_term {
    std::string text; // windows-1251, as typed
    bool phrase = false;
    bool excluded = false;
};

struct parsed_query {
    std::vector<query_term> terms;
    query_problem problem = query_problem::none;
    // The index's MATCH expression (UTF-8); "" when there is a problem.
    std::string expression;
    // The texts that must be found, as typed: the words and phrases without a minus.
    std::vector<std::string> wanted() const;
};

// A longer query is not a search a person types: it gets an answer without the index.
inline constexpr std::size_t max_query_bytes = 1000;
inline constexpr std::size_t max_query_terms = 32;

// Reads a windows-1251 query. Spaces and control bytes part words; a quote left open runs to
// the end.
parsed_query parse_query(std::string_view text);

// The words telling the user why the query found nothing (windows-1251); "" for none.
std::string query_problem_text(query_problem problem);

} // namespace orvik::items
