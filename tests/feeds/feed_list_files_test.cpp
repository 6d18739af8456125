/*
 * Checks how the program finds, opens and saves its feed list, using real files in a temporary
 * directory. The first two tests cover the choice of file: turning a sample into a feed list, then
 * picking a path from the command line or the settings. The others open a list into a tree, mark
 * it modified and save it, checking that the list keeps its path and its modified flag through a
 * missing file or a failed write. The last one opens the sample itself and walks its nodes.
 */
#include "core/secret_store.h"
#include "core/settings.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using test_support::data_file;
using test_support::read_bytes;
using test_support::write_bytes;

namespace {

// The order of the members matters: the key file's path comes from dir, and list is built from
// secrets. Destruction runs the other way, so the directory goes last.
struct start_fixture : ::testing::Test {
    test_support::temp_dir dir;
    std::shared_ptr<orvik::secret_store> secrets =
        std::make_shared<orvik::secret_store>(dir.file("secret.key"));
    orvik::opml2tree list{secrets};
    platform::tree_view tree;
};

using feed_list_files = start_fixture;

} // namespace

// An existing feeds.opml wins: with both files present nothing is renamed and the sample stays
// where it is. With neither, the call returns false and creates nothing.
TEST(adopt_sample_list, renames_the_sample_only_when_there_is_no_feed_list) {
    struct sample_case {
        bool feeds;
        bool sample;
        bool renamed;
        const char* feeds_after; // content of feeds.opml afterwards, "" when missing
        bool sample_after;
    };
    const sample_case cases[] = {
        {false, true, true, "sample", false},
        {true, true, false, "feeds", true},
        {true, false, false, "feeds", false},
        {false, false, false, "", false},
    };
    for (const auto& c : cases) {
        test_support::temp_dir dir;
        if (c.feeds)
            write_bytes(dir.file("feeds.opml"), "feeds");
        if (c.sample)
            write_bytes(dir.file("sample.opml"), "sample");
        EXPECT_EQ(orvik::adopt_sample_list(dir.path().string()), c.renamed);
        // A missing file is compared as "", which lets the row with neither file use the same
        // check.
        EXPECT_EQ(fs::exists(dir.file("feeds.opml")) ? read_bytes(dir.file("feeds.opml")) : "",
                  c.feeds_after);
        EXPECT_EQ(fs::exists(dir.file("sample.opml")), c.sample_after);
    }
}

// The steps share one settings object and one feeds_file_name, so each result depends on what was
// set before it.
TEST(feed_list_path, prefers_the_command_line_then_the_settings_below_the_program_dir) {
    const std::string home = "/opt/orvik/";
    orvik::settings values;
    std::string feeds_file_name = "feeds.opml";
    EXPECT_EQ(orvik::feed_list_path({"other.opml", "x"}, values, feeds_file_name, home),
              "other.opml")
        << "the command line's path is the user's, relative to where they are";
    EXPECT_EQ(feeds_file_name, "feeds.opml");
    values.paths_opml_file = "mine.opml";
    // Setting paths_opml_file alone changes nothing; it counts once paths_opml_default is false.
    EXPECT_EQ(orvik::feed_list_path({}, values, feeds_file_name, home), "/opt/orvik/feeds.opml");
    values.paths_opml_default = false;
    EXPECT_EQ(orvik::feed_list_path({}, values, feeds_file_name, home), "/opt/orvik/mine.opml");
    // The name is passed in and also updated: choosing the file from the settings replaces
    // "feeds.opml" for the caller.
    EXPECT_EQ(feeds_file_name, "mine.opml");
    // An absolute path from the settings is used as it stands, without the program directory in
    // front.
    values.paths_opml_file = "/srv/lists/all.opml";
    EXPECT_EQ(orvik::feed_list_path({}, values, feeds_file_name, home), "/srv/lists/all.opml");
}

TEST_F(feed_list_files, a_list_named_on_the_command_line_is_shown_and_saved_there) {
    const std::string named = dir.file("named.opml");
    // Works on a copy, because the save further down rewrites the file.
    write_bytes(named, read_bytes(data_file("opml-windows1251-own-groups-password.opml")));
    orvik::settings values;
    std::string feeds_file_name = "feeds.opml";
    EXPECT_TRUE(orvik::open_feed_list_at_start(list, tree, {named}, values, feeds_file_name,
                                               dir.path().string()));
    EXPECT_EQ(list.tree(), &tree);
    EXPECT_EQ(tree.top_count(), 2u);
    EXPECT_TRUE(tree.first()->expanded());
    EXPECT_EQ(tree.first()->child(0)->text().find('/'), std::string::npos)
        << "captions are built without counters";
    // Saving an unmodified list succeeds without touching the file, so the bytes still match the
    // source. This comparison has to come before set_modified(), as the real save then puts an
    // "enc1:" value into the file.
    EXPECT_TRUE(orvik::save_if_modified(list)) << "nothing to save";
    EXPECT_EQ(read_bytes(named),
              read_bytes(data_file("opml-windows1251-own-groups-password.opml")));
    list.set_modified();
    EXPECT_TRUE(orvik::save_if_modified(list));
    EXPECT_FALSE(list.modified());
    EXPECT_NE(read_bytes(named).find("enc1:"), std::string::npos);
}

TEST_F(feed_list_files, a_missing_list_leaves_an_empty_tree_that_saves_where_it_belongs) {
    // Opening fails, yet the list remembers the path, so the later save creates the file there.
    EXPECT_FALSE(orvik::open_feed_list(list, tree, dir.file("feeds.opml")));
    EXPECT_TRUE(tree.empty());
    list.set_modified();
    EXPECT_TRUE(orvik::save_if_modified(list));
    orvik::opml2tree again{secrets};
    EXPECT_TRUE(again.load(dir.file("feeds.opml")));
}

TEST_F(feed_list_files, a_failed_save_at_close_keeps_the_list_modified) {
    // The parent directory is not created, so the save cannot succeed. The modified flag must
    // survive that, or the changes would no longer count as unsaved.
    orvik::open_feed_list(list, tree, dir.file("missing-dir/feeds.opml"));
    list.set_modified();
    EXPECT_FALSE(orvik::save_if_modified(list));
    EXPECT_TRUE(list.modified());
}

TEST_F(feed_list_files, saved_links_load_without_a_tree_from_the_program_dir) {
    const std::string links = dir.file("links.opml");
    write_bytes(links, read_bytes(data_file("opml10-thunderbird-amp-in-addresses.opml")));
    // The bare name is resolved against the given directory, as file_name() shows, and no tree
    // gets attached.
    EXPECT_TRUE(orvik::load_link_list(list, "links.opml", dir.path().string()));
    EXPECT_EQ(list.tree(), nullptr);
    EXPECT_EQ(list.file_name(), links);
    EXPECT_FALSE(orvik::load_link_list(list, "no-links.opml", dir.path().string()));
}

TEST_F(feed_list_files, the_sample_list_shipped_for_the_first_start_reads_cleanly) {
    ASSERT_TRUE(orvik::open_feed_list(list, tree, ORVIK_SOURCE_DIR "/resources/sample.opml"));
    EXPECT_EQ(tree.top_count(), 4u);
    size_t feeds = 0;
    tree.for_each([&](platform::tree_node& node) {
        const orvik::feed_t* record = orvik::record_of(node);
        // Inside the lambda a failed ASSERT leaves just this call; the walk goes on with the next
        // node.
        ASSERT_NE(record, nullptr);
        // The sample has two levels: top nodes are folders, and a node with a parent is a feed
        // showing image 1, the idle one.
        if (node.parent()) {
            ++feeds;
            EXPECT_TRUE(record->xmlUrl->starts_with("https://")) << node.text();
            EXPECT_EQ(node.image(), 1);
        } else {
            EXPECT_TRUE(orvik::is_folder_node(node));
        }
    });
    EXPECT_GE(feeds, 12u);
    EXPECT_TRUE(tree.first()->expanded());
}
