/*
 * Tests the store that encrypts passwords for the settings file with a key kept in a file of its
 * own. protect() turns clear text into a marked text and makes the key file on first need;
 * reveal() turns it back, passes unmarked text through, and gives nullopt for a marked text it
 * cannot open. keeps() tells whether a stored text may stay as it is for a given clear text, which
 * saves encrypting an unchanged password again.
 */
#include "core/secret_store.h"

#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using orvik::secret_store;
using test_support::temp_dir;

mode_t mode_of(const std::string& path) {
    // Zeroed, so a failed stat gives mode 0, which matches no expected mode.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(secret_store, protected_values_read_back_and_never_hold_the_clear_text) {
    temp_dir dir;
    const secret_store store(dir.file("config/orvik-rss/secret.key"));
    const std::string clear = "p\xE0\xF0\xEE\xEB\xFC with spaces & <tags>"; // windows-1251
    const auto stored = store.protect(clear);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(secret_store::is_protected(*stored));
    EXPECT_EQ(stored->find("with"), std::string::npos);
    EXPECT_EQ(store.reveal(*stored), clear);
    // A fresh nonce every time.
    EXPECT_NE(store.protect(clear), stored);
    EXPECT_TRUE(store.keeps(*stored, clear));
    EXPECT_FALSE(store.keeps(*stored, "other"));
}

TEST(secret_store, the_key_file_is_private_to_the_user_and_reused) {
    temp_dir dir;
    const std::string key = dir.file("config/orvik-rss/secret.key");
    std::string stored;
    {
        const secret_store store(key);
        stored = store.protect("secret").value_or("");
    }
    EXPECT_EQ(mode_of(key), 0600u);
    EXPECT_EQ(mode_of(dir.file("config/orvik-rss")), 0700u);
    EXPECT_EQ(std::filesystem::file_size(key), 32u);
    // A second store object has only the file in common with the first, so it can read the value
    // only if the key was saved there.
    EXPECT_EQ(secret_store(key).reveal(stored), "secret");
}

// Sets an environment variable for the lifetime of the object.
TEST(secret_store, the_user_key_file_follows_xdg_config_home) {
    test_support::scoped_env home("HOME", "/home/reader");
    {
        test_support::scoped_env config("XDG_CONFIG_HOME", "/somewhere/config");
        EXPECT_EQ(secret_store::user_key_file(), "/somewhere/config/orvik-rss/secret.key");
    }
    // A relative or empty XDG_CONFIG_HOME is ignored and .config below HOME is used.
    for (const char* ignored : {"relative/ignored", ""}) {
        test_support::scoped_env config("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(secret_store::user_key_file(), "/home/reader/.config/orvik-rss/secret.key");
    }
}

TEST(secret_store, values_it_cannot_open_read_as_nothing) {
    temp_dir dir;
    const secret_store store(dir.file("a.key"));
    const secret_store other(dir.file("b.key"));
    const std::string stored = store.protect("secret").value_or("");
    // Gives the other store a key of its own, so that its reveal below fails on a wrong key and
    // not on a missing one.
    ASSERT_TRUE(other.protect("x"));
    std::string flipped = stored;
    // Index 10 lies behind the five characters of "enc1:"; choosing between A and B makes sure the
    // character really changes.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    const std::string cases[] = {
        "enc1:",
        "enc1:!!!!",
        "enc1:AAAA",
        "enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
        stored + "=",
        stored.substr(0, 20),
        stored.substr(0, 40),
        flipped,
    };
    for (const auto& value : cases)
        EXPECT_EQ(store.reveal(value), std::nullopt) << value;
    EXPECT_EQ(other.reveal(stored), std::nullopt);
    // Not seen as a password that changed: the value stays until the user sets another.
    EXPECT_TRUE(other.keeps(stored, ""));
    EXPECT_FALSE(other.keeps(stored, "new"));
}

TEST(secret_store, clear_text_and_empty_values_pass_through) {
    temp_dir dir;
    const secret_store store(dir.file("secret.key"));
    EXPECT_EQ(store.reveal("old clear"), "old clear");
    EXPECT_EQ(store.reveal(""), "");
    EXPECT_EQ(store.protect(""), "");
    EXPECT_TRUE(store.keeps("", ""));
    EXPECT_FALSE(store.keeps("old clear", "old clear")); // to be protected at the next save
    // Reading creates no key.
    EXPECT_FALSE(std::filesystem::exists(dir.file("secret.key")));
}

TEST(secret_store, an_unusable_key_file_protects_nothing) {
    temp_dir dir;
    test_support::write_bytes(dir.file("secret.key"), "short");
    const secret_store store(dir.file("secret.key"));
    EXPECT_EQ(store.protect("secret"), std::nullopt);
    // A key file of the wrong size is left as found and not replaced by a new key; the caller
    // learns of it through the nullopt above.
    EXPECT_EQ(test_support::read_bytes(dir.file("secret.key")), "short");
}

TEST(secret_store, threads_sharing_a_store_agree_on_one_key) {
    temp_dir dir;
    const secret_store store(dir.file("config/secret.key"));
    std::vector<std::string> stored(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector does not grow, so stored needs no
    // lock; t is copied since the loop changes it.
    for (size_t t = 0; t < stored.size(); ++t)
        threads.emplace_back([&, t] { stored[t] = store.protect("same").value_or(""); });
    for (auto& thread : threads)
        thread.join();
    // The key is read from the file by a fresh store: had two threads used different keys, at
    // least one of the four values would not open.
    const secret_store later(dir.file("config/secret.key"));
    for (const auto& value : stored)
        EXPECT_EQ(later.reveal(value), "same");
}

} // namespace
