#include "view/page_entities.h"

#include "content/entities.h"

namespace orvik {

bool page_takes_ansi(std::string_view encoding) {
    return encoding == "windows-1251" || encoding == "cp1251";
}

std::string decode_markup_entities_ascii(std::string_view text) {
    std::string out(text);
    decode_markup_entities_in_place(out, true);
    return out;
}

void decode_channel_for_page(channel_t& channel) {
    const bool keep_non_ascii = !page_takes_ansi(channel.encoding);
    for (std::string* field : {&channel.title, &channel.description, &channel.link, &channel.image})
        decode_markup_entities_in_place(*field, keep_non_ascii);
    for (item_t& item : channel.items)
        for (std::string* field :
             {&item.link, &item.description, &item.author, &item.category, &item.title})
            decode_markup_entities_in_place(*field, keep_non_ascii);
}

} // namespace orvik
