#include "content/channel.h"

#include "content/encoding.h"
#include "content/entities.h"

namespace orvik {

namespace {

template <typename Decode> void decode_fields(channel_t& channel, Decode decode) {
    for (std::string* field : {&channel.title, &channel.description, &channel.link, &channel.image})
        decode(*field);
    for (item_t& item : channel.items)
        for (std::string* field :
             {&item.link, &item.description, &item.author, &item.category, &item.title})
            decode(*field);
}

} // namespace

void channel_t::convert_channel(std::string_view from, bool all) {
    convert_to_ansi(title, from);
    convert_to_ansi(description, from);
    for (item_t& item : items) {
        // A date that cannot be read is shown as written ("S\xE1b, 22 Set 2018").
        convert_to_ansi(item.date, from);
        convert_to_ansi(item.title, from);
        convert_to_ansi(item.author, from);
        convert_to_ansi(item.category, from);
        if (all)
            convert_to_ansi(item.description, from);
    }
    if (all)
        encoding = "windows-1251";
}

void channel_t::decode_channel_entities() {
    decode_fields(*this, [](std::string& text) { decode_entities_in_place(text); });
}

void channel_t::decode_channel_markup_entities() {
    decode_fields(*this, [](std::string& text) { decode_markup_entities_in_place(text); });
}

} // namespace orvik
