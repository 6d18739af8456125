// orvik-tool parse FILE: the channel and items as the program shows them (converted
// to windows-1251 and decoded), printed as one JSON object in UTF-8.

#include "content/channel.h"
#include "content/character_references.h"
#include "content/date_parser.h"
#include "content/texts.h"
#include "tools/command.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace orvik {

namespace {

nlohmann::json item_json(const item_t& item) {
    const date_parser date(item.date);
    return {
        {"date", text_to_utf8(item.date)},     {"date_text", text_to_utf8(date.text())},
        {"date_parsed", date.parsed()},        {"title", text_to_utf8(item.title)},
        {"link", text_to_utf8(item.link)},     {"description", text_to_utf8(item.description)},
        {"author", text_to_utf8(item.author)}, {"category", text_to_utf8(item.category)},
    };
}

int print_channel(const orvik::tool::arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvik-tool parse FILE\n");
        return 1;
    }
    channel_t channel;
    if (!channel.parse_file(args[0])) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось прочитать файл ")).c_str(),
                     args[0].c_str());
        return 1;
    }
    // The encoding the document declared or the detector found, before conversion.
    const std::string encoding = channel.encoding;
    channel.convert_channel(channel.encoding, true);
    channel.decode_channel_entities();
    nlohmann::json items = nlohmann::json::array();
    for (const item_t& item : channel.items)
        items.push_back(item_json(item));
    const nlohmann::json out = {
        {"encoding", text_to_utf8(encoding)},
        {"is_html", channel.is_html},
        {"title", text_to_utf8(channel.title)},
        {"link", text_to_utf8(channel.link)},
        {"description", text_to_utf8(channel.description)},
        {"image", text_to_utf8(channel.image)},
        {"items", std::move(items)},
    };
    const std::string text = out.dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const orvik::tool::registration parse_command("parse", "FILE", print_channel);

} // namespace

} // namespace orvik
