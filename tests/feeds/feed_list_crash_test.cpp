// A process killed while it saves the feed list must leave the old list or the new one,
// never a damaged file.

#include "core/secret_store.h"
#include "feeds/feed_list_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A list of `folders` folders with ten feeds each, written through a tree.
void build_list(orvik::opml2tree& list, platform::tree_view& tree, int folders) {
    list.attach(&tree);
    // save_forever() passes the same tree every round, so the old folders must go before new ones
    // are added.
    tree.clear();
    for (int f = 0; f < folders; ++f) {
        auto folder = std::make_unique<orvik::feed_t>();
        folder->title = "folder " + std::to_string(f);
        // The tree takes ownership of the record here; the returned node is kept as the parent for
        // the ten feeds below.
        platform::tree_node& folder_node = tree.add(nullptr, "", std::move(folder));
        for (int i = 0; i < 10; ++i) {
            auto feed = std::make_unique<orvik::feed_t>();
            feed->title = "feed " + std::to_string(i);
            feed->xmlUrl = "http://example.org/" + std::to_string(f) + "/" + std::to_string(i);
            tree.add(&folder_node, "", std::move(feed));
        }
    }
}

[[noreturn]] void save_forever(const std::string& path, const std::string& key_file) {
    auto secrets = std::make_shared<orvik::secret_store>(key_file);
    orvik::opml2tree list{secrets};
    platform::tree_view tree;
    list.set_file_name(path);
    for (int round = 0;; ++round) {
        // Rounds alternate between 40 and 60 folders, so the file both grows and shrinks, and a
        // mix of two saves would show in the counts.
        build_list(list, tree, round % 2 ? 60 : 40);
        list.save();
    }
}

} // namespace

// The parent saves a complete list of 40 folders first, so even a child killed before its first
// save leaves something to read. The rounds share one directory, so each child starts from
// whatever the last killed one left.
TEST(feed_list_crash, killing_a_saving_process_never_damages_the_list) {
    test_support::temp_dir dir;
    const std::string path = dir.file("feeds.opml");
    const std::string key_file = dir.file("secret.key");
    {
        auto secrets = std::make_shared<orvik::secret_store>(key_file);
        orvik::opml2tree list{secrets};
        platform::tree_view tree;
        build_list(list, tree, 40);
        ASSERT_TRUE(list.save(path));
    }
    // The fixed seed repeats the same delays of 0 to 30 ms on every run, though where a kill lands
    // still depends on scheduling.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_us(0, 30000);
    for (int kill_round = 0; kill_round < 40; ++kill_round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // save_forever() does not return, so the child cannot fall through into the checks or the
        // remaining tests.
        if (child == 0)
            save_forever(path, key_file);
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure it no longer writes when the file is opened
        // below.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        auto secrets = std::make_shared<orvik::secret_store>(key_file);
        orvik::opml2tree list{secrets};
        platform::tree_view tree;
        ASSERT_TRUE(orvik::open_feed_list(list, tree, path)) << "round " << kill_round;
        ASSERT_TRUE(tree.top_count() == 40 || tree.top_count() == 60)
            << "round " << kill_round << ": " << tree.top_count() << " folders";
        // Each folder counts as itself plus ten feeds, so 40 folders make 440 nodes and 60 make
        // 660. This catches a list with the right folders but lost feeds.
        ASSERT_EQ(tree.size(), tree.top_count() * 11) << "round " << kill_round;
    }
}
