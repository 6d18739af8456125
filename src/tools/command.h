#pragma once
// The commands of orvik-tool. Each command file registers itself with a static
// `registration` object, so adding a command touches no other file.

#include <functional>
#include <string>
#include <vector>

namespace orvik::tool {

using arguments = std::vector<std::string>;
// Returns the process exit status.
using command_function = std::function<int(const arguments&)>;

struct command {
    std::string name;
    std::string usage; // the arguments, as shown in the help text
    command_function run;
};

struct registration {
    registration(std::string name, std::string usage, command_function run);
};

const std::vector<command>& commands();

} // namespace orvik::tool
