// The lock that keeps a second program off a program directory in use.

#include "core/instance_lock.h"
#include "core/window_geometry.h"
#include "test_support.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using orvik::instance_lock;
using state = orvik::instance_lock::state;

namespace {

// The inner scope ends the first owner's life, so the last line asks for the same directory once
// its destructor has run: in_use before, acquired after.
TEST(instance_lock, a_directory_has_one_owner_until_it_lets_go) {
    test_support::temp_dir home, other;
    const std::string dir = home.file("not-yet-made");
    {
        instance_lock first(dir);
        EXPECT_EQ(first.status(), state::acquired);
        EXPECT_EQ(instance_lock(dir).status(), state::in_use);
        EXPECT_EQ(instance_lock(dir + "/").status(), state::in_use) << "the same directory";
        EXPECT_EQ(instance_lock(other.path().string()).status(), state::acquired);
    }
    EXPECT_EQ(instance_lock(dir).status(), state::acquired);
}

TEST(instance_lock, a_killed_owner_leaves_the_directory_free) {
    test_support::temp_dir home;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child takes the lock itself, after the fork, and then sleeps, so it is still the
        // owner when the signal comes.
        instance_lock held(home.path().string());
        const char answer = held.status() == state::acquired ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    // This read waits until the child has tried the lock, so the in_use check below cannot run too
    // early.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(instance_lock(home.path().string()).status(), state::in_use);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL runs no destructor, and waitpid has seen the process gone, so the lock must end with
    // its process.
    EXPECT_EQ(instance_lock(home.path().string()).status(), state::acquired);
}

TEST(instance_lock, a_directory_without_write_access_guards_nothing_and_stops_nothing) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    test_support::temp_dir home;
    ::chmod(home.path().c_str(), 0500);
    // Mode 0500 lets the directory be read and entered but nothing be created in it; that gives
    // unavailable, a result apart from in_use.
    EXPECT_EQ(instance_lock(home.path().string()).status(), state::unavailable);
    ::chmod(home.path().c_str(), 0700);
}

TEST(window_geometry, saved_bytes_come_back_and_nothing_saved_reads_empty) {
    test_support::temp_dir home;
    EXPECT_EQ(orvik::load_window_geometry(home.path().string()), "");
    // The length is given because the zero byte would end a plain C string; all nine bytes, line
    // ends included, must come back.
    const std::string bytes("\x01\xd9\xd0\xcb\x00\x03\r\n\x1a", 9);
    ASSERT_TRUE(orvik::save_window_geometry(home.path().string() + "/", bytes));
    EXPECT_EQ(orvik::load_window_geometry(home.path().string()), bytes);
    // Saving does not create a missing directory; it reports false.
    EXPECT_FALSE(orvik::save_window_geometry(home.file("missing/dir"), bytes));
}

} // namespace
