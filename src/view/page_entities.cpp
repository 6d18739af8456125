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
    for (std::string* field :
         {&channel.title, &channel.description, &channel.link, &channel.image}) {
        decode_markup_entities_in_place(*field, keep_non_ascii);
        disarm_base_elements(*field);
    }
    for (item_t& item : channel.items)
        for (std::string* field :
             {&item.link, &item.description, &item.author, &item.category, &item.title}) {
            decode_markup_entities_in_place(*field, keep_non_ascii);
            disarm_base_elements(*field);
        }
}

void disarm_base_elements(std::string& markup) {
    constexpr std::string_view name = "base";
    for (size_t at = markup.find('<'); at != std::string::npos; at = markup.find('<', at + 1)) {
        const size_t end = at + 1 + name.size();
        if (end > markup.size())
            return;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = (markup[at + 1 + i] | 0x20) == name[i];
        const char after = end < markup.size() ? markup[end] : '>';
        if (same && (after == '>' || after == '/' || after == ' ' || after == '\t' ||
                     after == '\n' || after == '\r'))
            markup.replace(at + 1, name.size(), "x-base");
    }
}

} // namespace orvik
