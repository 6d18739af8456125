#pragma once
// The program directory as the tools find it, and whether it is one the program ever used:
// a tool never fills a directory that holds neither settings nor a feed list (the one beside
// the binary, when ORVIK_HOME was forgotten) with the program's files.

#include <optional>
#include <string>

namespace orvik::tool {

// Why there is nothing to work on in `program_dir`, or nothing when it holds settings or a
// feed list. A list named on the command line (`list_path`) counts when it is a file.
std::optional<std::string> missing_list(const std::string& program_dir,
                                        const std::optional<std::string>& list_path = {});

} // namespace orvik::tool
