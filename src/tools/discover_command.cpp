// orvik-tool discover FILE: the feed links an HTML page declares, one a line (title, tab,
// address) in UTF-8; "-" reads standard input, as the clipboard would give the page.

#include "content/character_references.h"
#include "content/feed_links.h"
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

int discover(const orvik::tool::arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvik-tool discover FILE\n");
        return 1;
    }
    std::string page;
    std::error_code error;
    if (args[0] == "-") {
        page.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else if (std::filesystem::is_directory(args[0], error) ||
               !orvik::xml::read_file(args[0], page)) {
        std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
        return 1;
    }
    const std::vector<feed_link> links = find_feed_links_in_page(std::move(page));
    if (links.empty()) {
        std::fprintf(stderr, "no feed links found\n");
        return 1;
    }
    for (const feed_link& link : links)
        std::printf("%s\t%s\n", one_line(text_to_utf8(link.title)).c_str(),
                    one_line(text_to_utf8(link.address)).c_str());
    return 0;
}

const orvik::tool::registration discover_command("discover", "FILE", discover);

} // namespace

} // namespace orvik
