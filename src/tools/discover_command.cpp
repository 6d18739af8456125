// orvik-tool discover FILE|ADDRESS: the feed links an HTML page declares, one a line (title,
// tab, address) in UTF-8; "-" reads standard input, as the clipboard would give the page. An
// address is fetched as the window fetches one typed or dropped: a feed gives itself, a page
// its feeds, else the usual places of a site's feed that answer.

#include "content/character_references.h"
#include "content/feed_links.h"
#include "content/texts.h"
#include "manage/feed_form.h"
#include "net/feed_finder.h"
#include "tools/command.h"
#include "xml/text.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>

namespace orvik {

namespace {

// The page chooses the texts: a tab or line end in them would break the line's form.
std::string one_line(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

int print(const std::vector<feed_link>& links) {
    if (links.empty()) {
        std::fprintf(stderr, "%s\n",
                     tr_utf8(text_id("manage", "Ссылки на каналы RSS не найдены")).c_str());
        return 1;
    }
    for (const feed_link& link : links)
        std::printf("%s\t%s\n", one_line(text_to_utf8(link.title)).c_str(),
                    one_line(text_to_utf8(link.address)).c_str());
    return 0;
}

bool is_address(const std::string& argument) {
    for (const char* scheme : {"http://", "https://", "feed:"})
        if (argument.rfind(scheme, 0) == 0)
            return true;
    return false;
}

int discover_at(const std::string& typed) {
    const auto address = feed_address_of(typed);
    if (!address || address->empty()) {
        std::fprintf(stderr, "not a web address: %s\n", typed.c_str());
        return 1;
    }
    const found_feeds found = find_feeds(*address, finder_limits());
    if (found.outcome == found_feeds::kind::failed) {
        std::fprintf(stderr, "%s\n", text_to_utf8(found.message).c_str());
        return 1;
    }
    return print(found.links);
}

int discover(const orvik::tool::arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvik-tool discover FILE|ADDRESS\n");
        return 1;
    }
    if (is_address(args[0]))
        return discover_at(args[0]);
    std::string page;
    std::error_code error;
    if (args[0] == "-") {
        page.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else if (std::filesystem::is_directory(args[0], error) ||
               !orvik::xml::read_file(args[0], page)) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось прочитать файл ")).c_str(),
                     args[0].c_str());
        return 1;
    }
    return print(find_feed_links_in_page(std::move(page)));
}

const orvik::tool::registration discover_command("discover", "FILE|ADDRESS", discover);

} // namespace

} // namespace orvik
