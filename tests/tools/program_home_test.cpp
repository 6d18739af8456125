// The tools run with ORVIK_HOME forgotten: the directory beside the binary is not the
// program's until a feed list or settings are there, and nothing is created in it.

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(tool_program_home, commands_without_a_list_beside_the_binary_create_nothing_there) {
    test_support::temp_dir dir;
    const std::string tool = dir.file("orvik-tool");
    std::filesystem::copy_file(ORVIK_TOOL_PATH, tool);
    ::unsetenv("ORVIK_HOME");
    const std::vector<std::vector<std::string>> commands = {
        {tool, "update"},
        {tool, "search", "linux"},
        {tool, "search", "linux", "--new-only"},
        {tool, "sync", "--server", "http://127.0.0.1:1/", "--user", "me"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[1]);
        const auto result = test_support::run(command);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.err.find("no feed list in " + dir.path().string()), std::string::npos)
            << result.err;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"orvik-tool"});
    }
}

} // namespace
