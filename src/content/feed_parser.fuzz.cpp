// Fuzzes the feed parser over any bytes, then the conversions every user of a channel
// applies, and the ordering of its items by date.

#include "content/channel.h"
#include "content/date_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    channel_t channel;
    channel.parse_text(std::string(reinterpret_cast<const char*>(data), size));
    channel_t markup = channel;
    channel.convert_channel(channel.encoding, true);
    channel.decode_channel_entities();
    markup.convert_channel(markup.encoding, false);
    markup.decode_channel_markup_entities();
    std::stable_sort(channel.items.begin(), channel.items.end(), item_is_newer);
    return 0;
}
