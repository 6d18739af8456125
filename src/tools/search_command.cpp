// orvik-tool search QUERY [--case] [--new-only] [--numbered]: the program's search over the
// feed list of the program directory (ORVIK_HOME) and its stored documents. Standard
// output gets the result page as the program holds it (windows-1251), the page its tab
// shows; --numbered also writes "search.html" into the pages directory as the program
// does. The query is read as UTF-8. Exit 0 when the search ran, 1 on bad arguments or a
// feed list that cannot be read whole.

#include "content/character_references.h"
#include "content/texts.h"
#include "feeds/feed_list_files.h"
#include "session/damage_notices.h"
#include "session/session.h"
#include "tools/command.h"
#include "tools/program_home.h"
#include "view/news_search.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace orvik {

namespace {

struct search_options {
    search_query query;
    bool numbered = false;
};

std::optional<search_options> read_options(const orvik::tool::arguments& args) {
    search_options options;
    bool have_query = false;
    for (const std::string& arg : args) {
        if (arg == "--case")
            options.query.match_case = true;
        else if (arg == "--new-only")
            options.query.new_only = options.query.new_since_any_run = true;
        else if (arg == "--numbered")
            options.numbered = true;
        else if (!have_query && !arg.starts_with("--")) {
            options.query.text = text_from_utf8(arg);
            have_query = true;
        } else
            return std::nullopt;
    }
    if (!have_query)
        return std::nullopt;
    return options;
}

int search_feeds(const orvik::tool::arguments& args) {
    const auto options = read_options(args);
    if (!options) {
        std::fprintf(stderr, "usage: orvik-tool search QUERY [--case] [--new-only] [--numbered]\n");
        return 1;
    }
    const std::string program_dir = find_program_dir();
    if (const auto missing = tool::missing_list(program_dir)) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
    session program(program_dir);
    if (const auto notice = read_marks_notice(program))
        std::fprintf(stderr, "%s\n", text_to_utf8(*notice).c_str());
    std::string feeds_file_name = program.core.feeds_file_name;
    const std::string path =
        feed_list_path({}, program.values(), feeds_file_name, program.core.program_dir);
    std::error_code error;
    platform::tree_view tree;
    if (!std::filesystem::is_regular_file(path, error) ||
        !open_feed_list(program.feed_list, tree, path)) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось прочитать файл ")).c_str(),
                     path.c_str());
        return 1;
    }
    rss2html& generator = program.page_generator;
    if (options->numbered) {
        search_hooks numbered_hooks;
        numbered_hooks.items = program.kept_items.get();
        const numbered_search_result result =
            search_news_numbered(generator, tree, program.paths().feeds_dir(),
                                 program.paths().pages_dir(), options->query, numbered_hooks);
        if (!result.written)
            std::fprintf(stderr, "%s%s.\n",
                         tr_utf8(text_id("manage", "Не удалось записать файл ")).c_str(),
                         result.page_path.c_str());
        const std::string page = generator.page_bytes();
        std::fwrite(page.data(), 1, page.size(), stdout);
        return 0;
    }
    // New items are those the last downloads brought, as the window's read marks know them.
    search_hooks hooks;
    hooks.reading = &program.reading;
    hooks.items = program.kept_items.get();
    const std::string& page =
        render_news_search(generator, tree, program.paths().feeds_dir(), options->query, hooks);
    std::fwrite(page.data(), 1, page.size(), stdout);
    return 0;
}

const orvik::tool::registration search_command("search", "QUERY [--case] [--new-only] [--numbered]",
                                               search_feeds);

} // namespace

} // namespace orvik
