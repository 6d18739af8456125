#pragma once
// The text the search index holds of an item's field: the store keeps windows-1251 as the
// program holds it, the index's tokenizer reads UTF-8. Stateless and thread-safe.

#include <string>
#include <string_view>

struct sqlite3;

namespace orvik::items {

// The words of a windows-1251 field in UTF-8: markup tags become spaces, character
// references (also those windows-1251 lacks, "&#233;") their characters.
std::string index_text(std::string_view ansi_text);

// Makes index_text(x) known to SQL on this connection: the index's triggers and the view it
// reads the store through call it. False when SQLite refused.
bool add_index_text_function(sqlite3* db);

} // namespace orvik::items
