#pragma once
// The project's Tiny Tiny RSS server for tests (tests/support/ttrss/ttrss-server): started
// once per test program and reset before each case. It runs in ORVIK_TTRSS_DIR when that is
// set (several checkouts at once), else in one directory per user, which ctest's resource
// lock keeps to one test program at a time.

#include <filesystem>
#include <string>

namespace test_support {

class ttrss_test_server {
public:
    static inline std::filesystem::path dir;
    static inline std::string address, feeds_host;
    // Why the server cannot be used; "" while it runs.
    static inline std::string unusable;
    // No packages or no root to run it here: its cases skip, except under CI.
    static inline bool not_here = false;

    // The script's exit status for `command` (start, reset, stop).
    static int control(const std::string& command);
    // Starts it and reads its addresses; on failure sets `unusable`.
    static void start();
    static void stop();
    // For a case's SetUp: resets the server, or fails or skips the case when it cannot be
    // used. The caller returns when the case failed or was skipped.
    static void reset_or_skip();
};

} // namespace test_support
