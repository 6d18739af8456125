// orvik-tool date TEXT: the date as the program shows it, then "parsed" or "failed".

#include "content/date_parser.h"
#include "tools/command.h"

#include <cstdio>
#include <string>

namespace orvik {

namespace {

int print_date(const orvik::tool::arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvik-tool date TEXT\n");
        return 1;
    }
    const date_parser date(args[0]);
    const std::string text = date.text() + "\n" + (date.parsed() ? "parsed" : "failed") + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const orvik::tool::registration date_command("date", "TEXT", print_date);

} // namespace

} // namespace orvik
