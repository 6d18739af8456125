// One program per program directory: a second start is refused with a message, and the
// running one is asked to come forward.

#include "app/single_instance.h"
#include "gui_waits.h"
#include "test_support.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(SingleInstance, ALaterStartOnTheSameDirectoryIsRefusedAndCallsTheOwnerForward) {
    test_support::temp_dir home, other;
    orvik::single_instance running(home.path().string());
    ASSERT_TRUE(running.owner());
    int calls = 0;
    running.set_come_forward([&] { ++calls; });

    EXPECT_TRUE(orvik::single_instance(other.path().string()).owner());
    orvik::single_instance later(home.path().string() + "/");
    EXPECT_FALSE(later.owner());
    // The request waits for an answer that only the owner's event loop gives.
    bool answered = false;
    std::thread asking([&] { answered = later.ask_owner_to_come_forward(5000); });
    EXPECT_TRUE(gui_test::wait_for([&] { return calls == 1; }, 5000));
    asking.join();
    EXPECT_TRUE(answered);
}

TEST(SingleInstance, TheRefusalSaysWhyInRussian) {
    const QString text = orvik::single_instance::already_running_text("/home/user/orvik/");
    EXPECT_TRUE(text.contains("/home/user/orvik/"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("уже работает"))) << text.toStdString();
}

// The real program, twice on one directory: the second says so and ends without touching
// the first one's files.
TEST(SingleInstance, TheProgramStartedTwiceOnOneDirectoryRefusesTheSecond) {
    test_support::temp_dir home, elsewhere;
    const auto start = [&](const std::string& errors) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("ORVIK_HOME", home.path().c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (::geteuid() == 0)
                ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 1);
            if (::chdir(elsewhere.path().c_str()) != 0)
                ::_exit(126);
            const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(file, 2);
            ::execl(ORVIK_PROGRAM_PATH, ORVIK_PROGRAM_PATH, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    };
    const auto wait_for_file = [](const std::string& path, const std::string& text) {
        for (int i = 0; i < 600; ++i) {
            if (test_support::read_bytes(path).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    const pid_t first = start(elsewhere.file("first.txt"));
    // The lock file appears as the first takes the directory.
    for (int i = 0; i < 600 && !std::filesystem::exists(home.file("orvik-rss.lock")); ++i)
        std::this_thread::sleep_for(50ms);
    const pid_t second = start(elsewhere.file("second.txt"));
    EXPECT_TRUE(wait_for_file(elsewhere.file("second.txt"), "уже работает"));
    // The second waits on its message box, which a desktop session's end closes; the first
    // runs on.
    ::kill(second, SIGTERM);
    int second_status = -1;
    for (int i = 0; i < 200 && ::waitpid(second, &second_status, WNOHANG) != second; ++i)
        std::this_thread::sleep_for(50ms);
    const bool ended = WIFEXITED(second_status);
    if (!ended) {
        ::kill(second, SIGKILL);
        ::waitpid(second, nullptr, 0);
    }
    EXPECT_TRUE(ended) << "the message box held the second against SIGTERM";
    if (ended) {
        EXPECT_EQ(WEXITSTATUS(second_status), 1);
    }
    EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first is still running";
    ::kill(first, SIGTERM);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
