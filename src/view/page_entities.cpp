#include "view/page_entities.h"

#include "content/entities.h"

#include <cstdint>
#include <cstring>

namespace {

bool is_reference_body(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

// Eight bytes at a time: this runs over every description of every page.
size_t count_non_ascii(std::string_view text) {
    size_t count = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        // One bit per byte, summed by the multiplication into the top byte.
        count += (((word >> 7) & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56;
    }
    for (; i < text.size(); ++i)
        count += static_cast<unsigned char>(text[i]) >= 0x80;
    return count;
}

void decode_in_place(std::string& text) {
    if (text.find('&') == std::string::npos)
        return;
    // References are ASCII, so a byte outside ASCII that the decoded text has and the
    // text had not came from a reference; only such rare texts are decoded piecewise.
    std::string decoded = decode_markup_entities(text);
    text = count_non_ascii(decoded) == count_non_ascii(text) ? std::move(decoded)
                                                             : decode_markup_entities_ascii(text);
}

} // namespace

bool page_takes_ansi(std::string_view encoding) {
    return encoding == "windows-1251" || encoding == "cp1251";
}

std::string decode_markup_entities_ascii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t p = 0;
    while (p < text.size()) {
        const size_t amp = text.find('&', p);
        if (amp == std::string_view::npos)
            break;
        out.append(text, p, amp - p);
        size_t end = amp + 1;
        while (end < text.size() && is_reference_body(text[end]))
            ++end;
        if (end < text.size() && text[end] == ';' && end > amp + 1) {
            const std::string_view reference = text.substr(amp, end - amp + 1);
            const std::string decoded = decode_markup_entities(reference);
            const bool ascii = decoded.size() == 1 && static_cast<unsigned char>(decoded[0]) < 0x80;
            out += ascii ? std::string_view(decoded) : reference;
            p = end + 1;
        } else {
            out += '&';
            p = amp + 1;
        }
    }
    out.append(text, p);
    return out;
}

void decode_channel_for_page(channel_t& channel) {
    if (page_takes_ansi(channel.encoding)) {
        channel.decode_channel_markup_entities();
        return;
    }
    for (std::string* field : {&channel.title, &channel.description, &channel.link, &channel.image})
        decode_in_place(*field);
    for (item_t& item : channel.items)
        for (std::string* field :
             {&item.link, &item.description, &item.author, &item.category, &item.title})
            decode_in_place(*field);
}
