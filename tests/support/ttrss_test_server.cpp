/*
 * Drives the server script through the shell and keeps the outcome in static members shared by the
 * whole test program. start() fills in either the addresses or `unusable`, and reset_or_skip()
 * turns the latter into a failed or skipped case.
 */
#include "ttrss_test_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

std::string first_line(const std::filesystem::path& path) {
    std::string line;
    std::getline(std::ifstream(path), line);
    return line;
}

} // namespace

int ttrss_test_server::control(const std::string& command) {
    const std::string line = ORVIK_SOURCE_DIR "/tests/support/ttrss/ttrss-server " + command +
                             " '" + dir.string() + "' >/dev/null";
    const int status = std::system(line.c_str());
    // -1 when the script did not exit normally, which start() treats as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ttrss_test_server::start() {
    // Chosen once; a later start() after a stop uses the same directory.
    if (dir.empty()) {
        const char* own = std::getenv("ORVIK_TTRSS_DIR");
        dir = own && *own ? std::filesystem::path(own)
                          : std::filesystem::temp_directory_path() /
                                ("orvik-ttrss-" + std::to_string(getuid()));
    }
    unusable.clear();
    const int status = control("start");
    if (status == 77) {
        not_here = true;
        unusable = "no Tiny Tiny RSS server here: it needs root to install and run";
    } else if (status != 0) {
        unusable = "the test server did not start; see " + dir.string();
    } else {
        address = first_line(dir / "address");
        feeds_host = first_line(dir / "feeds_host");
    }
}

void ttrss_test_server::stop() {
    // No address was ever read when the server did not start, so there is nothing to stop.
    if (!address.empty())
        control("stop");
}

void ttrss_test_server::reset_or_skip() {
    if (!unusable.empty()) {
        if (std::getenv("CI") || !not_here)
            FAIL() << unusable;
        GTEST_SKIP() << unusable;
    }
    ASSERT_EQ(control("reset"), 0);
}

} // namespace test_support
