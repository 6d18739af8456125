// The real program, started and ended as a user or a desktop session does it.

#include "test_support.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Starts orvik-rss with its home in `home` and the current directory there.
pid_t start_program(const fs::path& home) {
    // Both processes go on from this call: the child gets 0 and turns into the program below, the
    // parent gets the child's pid.
    const pid_t child = ::fork();
    // Each path through this branch ends in execl or _exit, so the copied test runner never goes
    // on to run tests in the child. _exit also skips the exit handlers and buffers copied from the
    // parent.
    if (child == 0) {
        ::setenv("ORVIK_HOME", home.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Chromium refuses to start as root with its sandbox on, so a run as root has to turn it
        // off.
        if (::geteuid() == 0)
            ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 1);
        if (::chdir(home.c_str()) != 0)
            ::_exit(126);
        std::freopen("/dev/null", "w", stderr);
        ::execl(ORVIK_PROGRAM_PATH, ORVIK_PROGRAM_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

// Waits until the program catches the signal (the SigCgt mask of /proc/PID/status), so
// that the signal is not lost while the program starts.
bool wait_until_catching(pid_t child, int signal_number) {
    // The kernel makes this text anew at each read, so the loop reads it again on every pass, 600
    // times 20 ms or about 12 seconds.
    const std::string status_path = "/proc/" + std::to_string(child) + "/status";
    for (int i = 0; i < 600; ++i) {
        const std::string status = test_support::read_bytes(status_path);
        const auto line = status.find("SigCgt:");
        if (line != std::string::npos) {
            // The 7 skips "SigCgt:" itself; stoull passes over the tab after it and stops at the
            // line's end.
            const auto mask = std::stoull(status.substr(line + 7), nullptr, 16);
            // Signal n is bit n - 1 of the mask: SIGTERM, 15, is 0x4000 and SIGINT, 2, is 0x2.
            if (mask & (1ull << (signal_number - 1)))
                return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Sends the signal and reaps the child. The result is its exit code, or 128 plus the signal that
// killed it: a SIGTERM nobody handled gives 143, so a test that expects 0 proves an orderly exit.
// After about 30 seconds the child is killed and the result is -1.
int end_with(pid_t child, int signal_number) {
    ::kill(child, signal_number);
    int status = 0;
    for (int i = 0; i < 600; ++i) {
        // With WNOHANG the call gives 0 while the child still runs, and its pid once it has ended.
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(50ms);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

class ProgramLifecycle : public ::testing::TestWithParam<int> {};

TEST_P(ProgramLifecycle, EndedBySignalLeavesTheDefaultSettingsAndDoesNotRewriteThem) {
    test_support::temp_dir home;
    const pid_t first = start_program(home.path());
    ASSERT_TRUE(wait_until_catching(first, GetParam()));
    EXPECT_EQ(end_with(first, GetParam()), 0);
    for (const char* dir : {"rss", "html", "css", "templates"})
        EXPECT_TRUE(fs::is_directory(home.path() / dir)) << dir;
    const auto settings = home.file("settings.xml");
    EXPECT_EQ(test_support::read_bytes(settings),
              test_support::read_bytes(test_support::data_file("settings-defaults.xml")));

    const auto written = fs::last_write_time(settings);
    // The second run would write the same bytes, so only the file's time can betray a rewrite. The
    // pause keeps such a write from falling on the same timestamp.
    std::this_thread::sleep_for(20ms);
    const pid_t second = start_program(home.path());
    ASSERT_TRUE(wait_until_catching(second, GetParam()));
    EXPECT_EQ(end_with(second, GetParam()), 0);
    EXPECT_EQ(fs::last_write_time(settings), written);
}

TEST_P(ProgramLifecycle, ASignalWhileAStartNoticeWaitsForItsAnswerEndsTheProgramTheUsualWay) {
    test_support::temp_dir home;
    // A damaged settings file: the window asks the user to read a notice before it shows.
    const auto settings = home.file("settings.xml");
    const std::string damaged =
        test_support::read_bytes(test_support::data_file("settings-garbage-in-the-middle.xml"));
    test_support::write_bytes(settings, damaged);
    const pid_t child = start_program(home.path());
    ASSERT_TRUE(wait_until_catching(child, GetParam()));
    EXPECT_EQ(end_with(child, GetParam()), 0);
    EXPECT_TRUE(fs::exists(settings + ".damaged"));
    // Compared outside the macro, so that a failure prints the short message and not two whole
    // settings files.
    const bool rewritten = test_support::read_bytes(settings) != damaged;
    EXPECT_TRUE(rewritten) << "saved at the end as always";
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramLifecycle, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             // The name replaces the parameter's index at the end of the test's
                             // name. GoogleTest takes only letters, digits and underscores here,
                             // and each name must be unique.
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

} // namespace
