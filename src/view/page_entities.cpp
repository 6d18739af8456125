#include "view/page_entities.h"

#include "content/addresses.h"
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

namespace {

void decode_for_page(std::string& field, bool keep_non_ascii) {
    decode_markup_entities_in_place(field, keep_non_ascii);
    disarm_base_elements(field);
}

} // namespace

void decode_channel_for_page(channel_t& channel) {
    decode_header_for_page(channel);
    for (item_t& item : channel.items)
        decode_item_for_page(item, channel.encoding);
}

void decode_header_for_page(channel_t& channel) {
    const bool keep_non_ascii = !page_takes_ansi(channel.encoding);
    for (std::string* field : {&channel.title, &channel.description, &channel.link, &channel.image})
        decode_for_page(*field, keep_non_ascii);
}

void decode_item_for_page(item_t& item, std::string_view encoding) {
    const bool keep_non_ascii = !page_takes_ansi(encoding);
    for (std::string* field :
         {&item.link, &item.description, &item.author, &item.category, &item.title})
        decode_for_page(*field, keep_non_ascii);
    // Only now is the body markup whose links can be seen.
    resolve_markup_links(item.description, item.base);
}

void disarm_base_elements(std::string& markup) {
    // <base> would move the page's links, <meta> could send the page elsewhere by itself.
    for (size_t at = markup.find('<'); at != std::string::npos; at = markup.find('<', at + 1)) {
        for (const std::string_view name : {std::string_view("base"), std::string_view("meta")}) {
            const size_t end = at + 1 + name.size();
            if (end > markup.size())
                continue;
            bool same = true;
            // Setting bit 0x20 folds ASCII capitals, so "<BASE " matches as well and becomes
            // "<x-BASE ".
            for (size_t i = 0; i < name.size() && same; ++i)
                same = (markup[at + 1 + i] | 0x20) == name[i];
            // A name that ends the field counts as a complete tag, since whatever the page puts
            // after the field could close it.
            const char after = end < markup.size() ? markup[end] : '>';
            if (same && (after == '>' || after == '/' || after == ' ' || after == '\t' ||
                         after == '\n' || after == '\r')) {
                // The "<" stays where it was and the search resumes behind it, so a renamed
                // element is not matched again.
                markup.insert(at + 1, "x-");
                break;
            }
        }
    }
}

} // namespace orvik
