#pragma once
// JSON Feed documents (versions 1 and 1.1) read into the same channel as RSS and Atom, so
// that pages, the news list and the search treat them alike. Texts are kept as an XML feed
// would hold them: UTF-8, plain texts escaped once, HTML escaped as an RSS description.

#include "content/channel.h"

#include <functional>
#include <string_view>

namespace orvik {

// Objects and arrays nested deeper than this end the parse: real feeds nest four levels.
inline constexpr int json_feed_max_depth = 32;

// Whether the document is JSON rather than markup: its first character after a byte order
// mark and blanks is "{".
bool is_json_document(std::string_view text);

// Reads a JSON Feed into `channel` (which it does not clear), taking the first max_items
// items that `keep` (when given) takes. False, with the channel left as it was, when the
// document is no JSON, nests too deep, or its "version" is no JSON Feed version.
bool parse_json_feed(std::string_view text, channel_t& channel,
                     const std::function<bool(const item_preview&)>* keep = nullptr);

} // namespace orvik
