// orvik-tool: the program's libraries from the command line.

#include "core/program.h"
#include "core/version.h"
#include "platform/qt/catalogue/qt_catalogue.h"
#include "tools/command.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace orvik::tool {

namespace {
// Registrations are globals spread over several source files, and the language does not fix the
// order in which those files construct them. A function-local static is created by whichever
// registration calls first.
std::vector<command>& registry() {
    static std::vector<command> all;
    return all;
}
} // namespace

registration::registration(std::string name, std::string usage, command_function run) {
    registry().push_back({std::move(name), std::move(usage), std::move(run)});
}

const std::vector<command>& commands() {
    return registry();
}

} // namespace orvik::tool

int main(int argc, char** argv) {
    using namespace orvik::tool;
    auto all = commands();
    std::sort(all.begin(), all.end(),
              [](const command& a, const command& b) { return a.name < b.name; });
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("orvik-tool %s\n", orvik::program_version);
        return 0;
    }
    // The command line speaks the window's language.
    const orvik::catalogue_outcome language =
        orvik::install_catalogue(orvik::program_language(orvik::find_program_dir()),
                                 orvik::catalogue_dirs(), orvik::program_version);
    if (!language.problem.empty())
        std::fprintf(stderr, "%s\n", language.problem.c_str());
    if (argc >= 2) {
        for (const command& c : all)
            if (c.name == argv[1])
                return c.run(arguments(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "usage: orvik-tool COMMAND ARGUMENTS | --version\ncommands:\n");
    for (const command& c : all)
        std::fprintf(stderr, "  %s %s\n", c.name.c_str(), c.usage.c_str());
    return 1;
}
