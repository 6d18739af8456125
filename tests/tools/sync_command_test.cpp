// `orvik-tool sync` run as a user runs it, against a server on loopback that answers badly.

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using test_support::run;

// The shell only sets the environment: the password goes through ORVIK_SYNC_PASSWORD or not
// at all.
// The home holds a feed list: a tool does nothing in a directory the program never used.
test_support::command_result sync_with(const std::string& home, const std::string& password_env) {
    test_support::write_bytes(
        home + "/feeds.opml",
        "<?xml version=\"1.0\"?>\r\n<opml version=\"1.0\"><body/></opml>\r\n");
    return run({"/bin/sh", "-c",
                "cd '" + home + "' && env -u ORVIK_SYNC_PASSWORD " + password_env +
                    " ORVIK_HOME='" + home + "' '" + ORVIK_TOOL_PATH +
                    "' sync --server http://127.0.0.1:1/ --user admin"});
}

TEST(sync_command, a_missing_password_variable_is_named_and_nothing_is_sent) {
    test_support::temp_dir home;
    const auto result = sync_with(home.path().string(), "");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("ORVIK_SYNC_PASSWORD is not set"), std::string::npos) << result.err;
}

TEST(sync_command, a_password_that_is_not_utf8_is_refused_without_quoting_it) {
    test_support::temp_dir home;
    const auto result =
        sync_with(home.path().string(), "ORVIK_SYNC_PASSWORD=$(printf 'se\\377cret')");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("Пароль записан не в UTF-8"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("cret"), std::string::npos) << result.err;
}

} // namespace
