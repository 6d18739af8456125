#pragma once
// Character references in text put into a generated page.

#include "content/channel.h"

#include <string>
#include <string_view>

namespace orvik {

// Whether a page in this encoding can hold the windows-1251 bytes that references decode
// to ("windows-1251" and its alias "cp1251").
bool page_takes_ansi(std::string_view encoding);

// decode_markup_entities, except that a reference standing for a character outside
// ASCII stays as written, for the web view to decode in the page's own encoding.
std::string decode_markup_entities_ascii(std::string_view text);

// Decodes the markup references of every field but the dates, as
// decode_channel_markup_entities does for a windows-1251 page and as
// decode_markup_entities_ascii does for a page in any other encoding, so a UTF-8 or
// KOI8-R page never gets windows-1251 bytes in its text; then disarms their <base> elements.
void decode_channel_for_page(channel_t& channel);
// The same for the channel's own fields alone, and for one item of a channel in `encoding`.
void decode_header_for_page(channel_t& channel);
void decode_item_for_page(item_t& item, std::string_view encoding);

// Renames every <base> and <meta> element of feed markup to an unknown one, which browsers
// ignore: a feed's text must not move where the page's links lead, nor send the page away.
void disarm_base_elements(std::string& markup);

} // namespace orvik
