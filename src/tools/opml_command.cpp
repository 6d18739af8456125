// orvik-tool opml IN OUT [--utf8]: reads a feed list as the program does, shows it in a
// tree without a window, restores the folders' open state and saves the tree to OUT in
// the windows-1251 form (or UTF-8). A list that does not build cleanly is saved as far
// as it was read, with a warning; one nested too deep is refused, as the window refuses it.

#include "content/character_references.h"
#include "content/texts.h"
#include "feeds/opml2tree.h"
#include "platform/tree_view.h"
#include "tools/command.h"

#include <cstdio>
#include <filesystem>

namespace orvik {

namespace {

int convert_feed_list(const orvik::tool::arguments& args) {
    const bool utf8 = args.size() == 3 && args[2] == "--utf8";
    if (args.size() != 2 && !utf8) {
        std::fprintf(stderr, "usage: orvik-tool opml IN OUT [--utf8]\n");
        return 1;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(args[0], error)) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось прочитать файл ")).c_str(),
                     args[0].c_str());
        return 1;
    }
    orvik::opml2tree list;
    platform::tree_view tree;
    const bool whole = list.load(args[0]);
    if (list.file_report().how == file_reading::too_deep) {
        std::fprintf(stderr, "%s\n", text_to_utf8(opml2tree::too_deep_notice(args[0])).c_str());
        return 1;
    }
    if (!whole)
        std::fprintf(stderr, "warning: %s does not build cleanly; saving what was read\n",
                     args[0].c_str());
    list.attach(&tree);
    list.fill();
    list.restore_expanded();
    if (!list.save(args[1], utf8)) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось записать файл ")).c_str(),
                     args[1].c_str());
        return 1;
    }
    return 0;
}

const orvik::tool::registration opml_command("opml", "IN OUT [--utf8]", convert_feed_list);

} // namespace

} // namespace orvik
