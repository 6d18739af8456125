// orvik-tool xml FILE: the element tree as the writer prints it, and how the scan and
// the build went.

#include "content/texts.h"
#include "tools/command.h"
#include "xml/node.h"
#include "xml/text.h"

#include <cstdio>

namespace orvik {

namespace {

int print_tree(const orvik::tool::arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvik-tool xml FILE\n");
        return 1;
    }
    std::string text;
    if (!orvik::xml::read_text_file(args[0], text)) {
        std::fprintf(stderr, "%s%s.\n",
                     tr_utf8(text_id("manage", "Не удалось прочитать файл ")).c_str(),
                     args[0].c_str());
        return 1;
    }
    orvik::xml::lexer tokens;
    const bool scanned = tokens.read_text(std::move(text));
    orvik::xml::node document;
    const bool built = document.build(tokens);
    const std::string written = document.to_string("    ", "");
    std::fwrite(written.data(), 1, written.size(), stdout);
    std::fprintf(stderr, "scan=%s build=%s\n", scanned ? "ok" : "failed", built ? "ok" : "failed");
    return 0;
}

const orvik::tool::registration xml_command("xml", "FILE", print_tree);

} // namespace

} // namespace orvik
