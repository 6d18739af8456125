// Feed lists damaged on disk: read as far as they go, kept beside themselves, written clean.

#include "core/secret_store.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "feeds/outline_salvage.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using test_support::data_file;
using test_support::read_bytes;
using test_support::write_bytes;

namespace {

// Runs cut, garbled, whole and very deeply nested feed lists through open_feed_list() and checks
// four things together: the tree, the file report, the modified flag and the bytes on disk. The
// fixture gives each test its own directory and one secret store, shared by the list that writes
// and the list that reads back. shape() flattens a tree into one line of text, and feeds() builds
// the matching expected text. The last test needs no files and passes strings straight to
// salvage_outlines().
struct damaged_feed_list : ::testing::Test {
    // Must stay first: the initializers of secrets and path call dir.file(), and members are built
    // in declaration order.
    test_support::temp_dir dir;
    std::shared_ptr<orvik::secret_store> secrets =
        std::make_shared<orvik::secret_store>(dir.file("secret.key"));
    std::string path = dir.file("feeds.opml");
};

// "Folder 1(Feed 001, Feed 002)": captions, children in brackets. Each feed's address must
// be the one its title names, so a value garbled by the damage shows.
std::string shape(const platform::tree_view& tree) {
    std::string out;
    // A lambda has no name for itself inside its own body, so it receives itself as self and
    // passes that on when it goes down a level.
    auto write = [&](auto&& self, const platform::tree_node& node) -> void {
        const orvik::feed_t* record = orvik::record_of(node);
        out += record->title.value();
        if (!orvik::is_folder(*record) &&
            record->xmlUrl.value() != "http://example.org/feed/" + record->title.value().substr(5))
            out += "[garbled " + record->xmlUrl.value() + "]";
        // A folder without children is written as its bare title, with no empty brackets.
        if (!node.has_children())
            return;
        out += '(';
        for (size_t i = 0; i < node.child_count(); ++i) {
            out += i ? ", " : "";
            self(self, *node.child(i));
        }
        out += ')';
    };
    for (size_t i = 0; i < tree.top_count(); ++i) {
        out += i ? " " : "";
        write(write, *tree.top(i));
    }
    return out;
}

// Gives the titles from first to last, both included: feeds(9, 11) is "Feed 009, Feed 010, Feed
// 011". The separators must match those shape() puts between children.
std::string feeds(int first, int last) {
    std::string out;
    for (int n = first; n <= last; ++n) {
        char title[16];
        std::snprintf(title, sizeof title, "Feed %03d", n);
        out += std::string(n > first ? ", " : "") + title;
    }
    return out;
}

TEST_F(damaged_feed_list, every_whole_outline_is_read_the_file_kept_and_the_list_written_clean) {
    struct damage_case {
        const char* fixture;
        std::string shape;
    };
    const damage_case cases[] = {
        // Cut inside a tag: the feed cut short is left out, the open folder keeps its feed.
        {"opml-cut-in-half.opml", "Folder 1(" + feeds(1, 10) + ") Folder 2(" + feeds(11, 20) +
                                      ") Folder 3(" + feeds(21, 21) + ")"},
        {"opml-garbage-in-the-middle.opml", "Folder 1(" + feeds(1, 10) + ") Folder 2(" +
                                                feeds(11, 20) + ") Folder 3(" + feeds(21, 30) +
                                                ") Folder 4(" + feeds(31, 40) + ")"},
        // The '>' of a tag lost: that feed goes, the next one is no longer swallowed by it.
        {"opml-one-bad-byte.opml", "Folder 1(Feed 001, Feed 003, Feed 004, Feed 005)"},
    };
    for (const auto& c : cases) {
        const std::string damaged = read_bytes(data_file(c.fixture));
        write_bytes(path, damaged);
        // All cases share one path, so the copy from the previous round has to go; otherwise the
        // checks below could meet a stale file. Removing a file that does not exist is no error
        // here.
        std::filesystem::remove(path + ".damaged");
        orvik::opml2tree list{secrets};
        platform::tree_view tree;
        // False means the file was not read whole, not that nothing was read: the tree is filled
        // and compared two lines below.
        EXPECT_FALSE(orvik::open_feed_list(list, tree, path)) << c.fixture;
        EXPECT_EQ(list.file_report().how, orvik::file_reading::damaged) << c.fixture;
        EXPECT_EQ(shape(tree), c.shape) << c.fixture;
        EXPECT_EQ(list.file_report().copy, path + ".damaged") << c.fixture;
        EXPECT_EQ(read_bytes(path + ".damaged"), damaged) << c.fixture;
        // The salvaged tree differs from the file, so the list must count as modified; the save
        // below depends on it.
        EXPECT_TRUE(list.modified()) << c.fixture;

        EXPECT_TRUE(orvik::save_if_modified(list)) << c.fixture;
        // A second list and tree make the comparison rest on what reached the disk, not on what
        // the first list still holds in memory.
        orvik::opml2tree again{secrets};
        platform::tree_view again_tree;
        EXPECT_TRUE(orvik::open_feed_list(again, again_tree, path)) << c.fixture;
        EXPECT_EQ(shape(again_tree), c.shape) << c.fixture;
        // Neither the clean save nor the second open may replace the copy, which by now is the one
        // place the damaged bytes remain.
        EXPECT_EQ(read_bytes(path + ".damaged"), damaged) << c.fixture;
    }
}

TEST_F(damaged_feed_list, a_whole_list_is_neither_copied_nor_marked_modified) {
    write_bytes(path, read_bytes(data_file("opml-windows1251-own-groups-password.opml")));
    orvik::opml2tree list{secrets};
    platform::tree_view tree;
    EXPECT_TRUE(orvik::open_feed_list(list, tree, path));
    EXPECT_EQ(list.file_report().how, orvik::file_reading::whole);
    EXPECT_FALSE(list.modified());
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    // The same list object is used again, so its report must change from whole to missing. A
    // missing file also returns false, but does not mark the list modified.
    EXPECT_FALSE(orvik::open_feed_list(list, tree, dir.file("missing.opml")));
    EXPECT_EQ(list.file_report().how, orvik::file_reading::missing);
    EXPECT_FALSE(list.modified());
}

// Puts one feed inside depth folders: nested_list(2) opens two folders, writes the feed on the
// third level and closes both. The tree read from it has depth + 1 nodes.
std::string nested_list(size_t depth) {
    std::string outlines;
    for (size_t level = 0; level < depth; ++level)
        outlines += "<outline title=\"Level\">";
    outlines += "<outline title=\"Feed\" xmlUrl=\"http://example.org/feed\"/>";
    for (size_t level = 0; level < depth; ++level)
        outlines += "</outline>";
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<opml "
           "version=\"1.0\"><head/><body>" +
           outlines + "</body></opml>\n";
}

TEST_F(damaged_feed_list, a_list_nested_beyond_the_bound_is_refused_and_kept_as_it_is) {
    const size_t bound = orvik::opml2tree::max_outline_depth;
    // The feed takes a level too: bound - 1 folders plus the feed just fit, while bound folders
    // push the feed one level too deep.
    const struct {
        size_t folders; // above the feed
        bool refused;
    } cases[] = {{bound - 1, false}, {bound, true}, {100000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folders);
        std::filesystem::remove(path + ".damaged");
        const std::string bytes = nested_list(c.folders);
        write_bytes(path, bytes);
        orvik::opml2tree list{secrets};
        platform::tree_view tree;
        EXPECT_EQ(orvik::open_feed_list(list, tree, path), !c.refused);
        // Holds for both outcomes: a list read whole has nothing to write, and a refused one must
        // not be written over its file merely because it was opened.
        EXPECT_FALSE(list.modified());
        EXPECT_EQ(read_bytes(path), bytes);
        if (!c.refused) {
            EXPECT_EQ(tree.size(), c.folders + 1);
            // The list written back reads back whole, at the same depth.
            ASSERT_TRUE(list.save());
            orvik::opml2tree again{secrets};
            platform::tree_view again_tree;
            EXPECT_TRUE(orvik::open_feed_list(again, again_tree, path));
            EXPECT_EQ(again_tree.size(), c.folders + 1);
            continue;
        }
        EXPECT_EQ(list.file_report().how, orvik::file_reading::too_deep);
        // Unlike a damaged list, a refused one yields no partial tree, even though its outer
        // folders are well formed.
        EXPECT_TRUE(tree.empty());
        EXPECT_EQ(read_bytes(path + ".damaged"), bytes);
        // A change saves a list of its own; the refused bytes stay in the copy.
        ASSERT_TRUE(list.save());
        EXPECT_EQ(read_bytes(path + ".damaged"), bytes);
    }
}

TEST_F(damaged_feed_list, a_save_over_the_damaged_file_itself_keeps_the_copy_first) {
    // A list loaded without the start step (orvik-tool opml) has no copy until it saves over
    // its own file.
    const std::string damaged = read_bytes(data_file("opml-cut-in-half.opml"));
    write_bytes(path, damaged);
    orvik::opml2tree list{secrets};
    platform::tree_view tree;
    EXPECT_FALSE(list.load(path));
    list.attach(&tree);
    list.fill();
    // Saving under another name leaves the damaged file in place, so no copy is due yet.
    EXPECT_TRUE(list.save(dir.file("elsewhere.opml")));
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    // Without an argument the save goes to the path that was loaded. The copy must be taken before
    // the write, since afterwards the damaged bytes are gone from there.
    EXPECT_TRUE(list.save());
    EXPECT_EQ(read_bytes(path + ".damaged"), damaged);
    // Shows the save really replaced the file; without this check, a save that only made the copy
    // would pass.
    EXPECT_NE(read_bytes(path), damaged);
}

TEST(outline_salvage, reads_whole_outline_tags_only_and_nests_them_as_their_ends_say) {
    struct salvage_case {
        const char* text;
        const char* body;
    };
    // In order: a '>' inside quotes does not end a tag; <outlines/> is not taken for an outline,
    // and "y", never closed, is kept beside the closed "F"; a stray end tag and two cut tags are
    // dropped while "z" between them survives; text without outlines gives an empty body.
    const salvage_case cases[] = {
        {"<outline title=\"a > b\" xmlUrl=\"u\"/>",
         "<body>\n    <outline title=\"a > b\" xmlUrl=\"u\" />\n</body>\n"},
        {"<outline title=\"F\"><outline title=\"x\"/><outlines/></outline><outline title=\"y\">",
         "<body>\n    <outline title=\"F\">\n        <outline title=\"x\" />\n    </outline>\n"
         "    <outline title=\"y\" />\n</body>\n"},
        {"</outline><outline title=\"cut <outline title=\"z\"/><outline title=\"end",
         "<body>\n    <outline title=\"z\" />\n</body>\n"},
        {"no outlines at all", "<body />\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvik::salvage_outlines(c.text).to_string(), c.body) << c.text;
}

} // namespace
