/*
 * Checks what a node shows for its feed record: the caption with its counts, and the pair of
 * images. node_caption() works on the record and also writes to it, filling in unset counts and
 * setting the mark, so the tests look at the record after the call too. apply_image() reads the
 * record through its tree node and sets both images there.
 */
#include "content/ansi.h"
#include "feeds/feed_node.h"
#include "platform/tree_view.h"

#include <gtest/gtest.h>

using namespace orvik;

using orvik::feed_t;
using orvik::nullable_string;

namespace {

// Null gives an unset string, which differs from a set but empty one; the tables rely on that
// difference.
nullable_string maybe(const char* text) {
    return text ? nullable_string(text) : nullable_string();
}

} // namespace

TEST(node_caption, follows_counts_and_counters) {
    struct caption_case {
        const char* url;
        const char* count;
        const char* updated;
        bool counters;
        const char* caption;
        const char* count_after;
        const char* updated_after;
    };
    // With counters on, an unset countUpdated means the whole count is new: "12" gives [12/12] and
    // the field becomes set. From then on the third row applies, where "0" gives plain [12]. With
    // counters off the field stays unset. A count that is zero, negative or not a number adds no
    // brackets.
    const caption_case cases[] = {
        {"http://x", "12", "3", true, "T &amp; U [12/3]", "12", "3"},
        {"http://x", "12", "3", false, "T &amp; U [12]", "12", "3"},
        {"http://x", "12", "0", true, "T &amp; U [12]", "12", "0"},
        {"http://x", "12", nullptr, true, "T &amp; U [12/12]", "12", "0"},
        {"http://x", "12", nullptr, false, "T &amp; U [12]", "12", nullptr},
        {"http://x", "0", "3", true, "T &amp; U", "0", "3"},
        {"http://x", "-1", nullptr, true, "T &amp; U", "-1", nullptr},
        {"http://x", "many", nullptr, false, "T &amp; U", "many", nullptr},
        {"http://x", nullptr, nullptr, true, "T &amp; U", "0", nullptr},
        {nullptr, "12", "3", true, "T &amp; U", "12", "3"}, // a folder has no counts
    };
    for (const auto& c : cases) {
        feed_t record;
        // The title is decoded exactly once: "&amp;amp;" becomes "&amp;" in the caption, not "&".
        record.title = "T &amp;amp; U";
        record.xmlUrl = maybe(c.url);
        record.count = maybe(c.count);
        record.countUpdated = maybe(c.updated);
        EXPECT_EQ(orvik::node_caption(record, c.counters), c.caption)
            << c.count << "/" << (c.updated ? c.updated : "unset");
        EXPECT_EQ(record.count.is_set(), c.count_after != nullptr);
        EXPECT_EQ(*record.count, c.count_after ? c.count_after : "");
        // Just set or unset is compared here, so in updated_after null against non-null is what
        // matters.
        EXPECT_EQ(record.countUpdated.is_set(), c.updated_after != nullptr);
    }
}

TEST(node_caption, decodes_the_title_and_marks_counted_feeds) {
    feed_t record;
    record.title = ansi("&laquo;Лента&raquo;");
    record.xmlUrl = "http://x";
    record.count = "5";
    EXPECT_EQ(orvik::node_caption(record, true), ansi("«Лента» [5/5]"));
    EXPECT_TRUE(record.marked);
    // The second call clears the mark set by the first: marked follows the latest caption and does
    // not stick.
    orvik::node_caption(record, false);
    EXPECT_FALSE(record.marked);
}

TEST(apply_image, tells_folders_open_or_closed_and_feeds_paused_or_not) {
    struct image_case {
        const char* url;
        const char* state;
        const char* expanded;
        int image;
        int selected;
    };
    // An empty address makes a folder just as an unset one does, and a folder ignores "paused". An
    // unset expanded counts as closed.
    const image_case cases[] = {
        {nullptr, nullptr, "true", 6, 7},      {nullptr, nullptr, "false", 9, 11},
        {nullptr, nullptr, nullptr, 9, 11},    {"", "paused", "true", 6, 7},
        {"http://x", "paused", nullptr, 5, 8}, {"http://x", "active", "true", 1, 0},
        {"http://x", nullptr, nullptr, 1, 0},
    };
    // The nodes pile up in one tree; each row looks at the node it has just added.
    platform::tree_view tree;
    for (const auto& c : cases) {
        auto record = std::make_unique<feed_t>();
        record->xmlUrl = maybe(c.url);
        record->state = maybe(c.state);
        record->expanded = maybe(c.expanded);
        platform::tree_node& node = tree.add(nullptr, "n", std::move(record));
        orvik::apply_image(node);
        EXPECT_EQ(node.image(), c.image) << (c.url ? c.url : "folder");
        EXPECT_EQ(node.selected_image(), c.selected);
        // The folder images in the table are 6 and 9 and the feed images 1 and 5, so 6 divides the
        // two kinds. A paused feed, image 5, is not idle.
        EXPECT_EQ(orvik::is_folder_node(node), c.image >= 6);
        EXPECT_EQ(orvik::is_idle_feed_node(node), c.image == 1);
    }
    platform::tree_node& bare = tree.add(nullptr, "bare");
    // A node without a record keeps the images it has; 3 is set first so that a change would show.
    bare.set_images(3, 3);
    orvik::apply_image(bare);
    EXPECT_EQ(bare.image(), 3);
    EXPECT_EQ(orvik::record_of(bare), nullptr);
}
