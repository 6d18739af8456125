#include "feed_states.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "platform/tree_view.h"

#include <gtest/gtest.h>

TEST(feed_node_look, follows_kind_state_selection_and_group) {
    struct look_case {
        bool folder;
        int image;
        bool selected;
        int group_color; // 0: no group
        bool bold;
        int text_color; // -1: none
        int background; // -1: none
        bool highlight;
    };
    // Folders are bold and keep their group's colour even when selected. A selected feed drops it
    // and is highlighted instead, unless it has failed, image 3, where a red background takes the
    // place of the highlight. A paused feed, image 5, is grey whatever its group says, until it is
    // selected.
    const look_case cases[] = {
        {true, 6, false, 0, true, -1, -1, false},
        {true, 9, true, 255, true, 255, -1, false},
        {false, 1, false, 0, false, -1, -1, false},
        {false, 1, false, 0x00FF00, false, 0x00FF00, -1, false},
        {false, 2, false, -1, false, -1, -1, false}, // "no colour" is not a colour
        {false, 1, true, 255, false, -1, -1, true},
        {false, 3, true, 255, false, -1, platform::red_color, false},
        {false, 3, false, 255, false, 255, -1, false},
        {false, 5, false, 255, false, platform::grey_color, -1, false},
        {false, 5, true, 0, false, -1, -1, true},
    };
    for (const auto& c : cases) {
        // A new tree for each row, so that a selection made in one row cannot reach the next.
        platform::tree_view tree;
        orvik::group_t group;
        group.color = c.group_color;
        auto record = std::make_unique<orvik::feed_t>();
        if (!c.folder)
            record->xmlUrl = "http://x";
        // Any value but 0 attaches the group, including -1: that row tests a feed whose group
        // exists but has no colour.
        if (c.group_color)
            record->group_ref = &group;
        platform::tree_node& node = tree.add(nullptr, "n", std::move(record));
        test_support::show_state(node, c.image);
        if (c.selected)
            tree.select(&node);
        const auto look = orvik::feed_node_look(node);
        EXPECT_EQ(look.bold, c.bold) << "image " << c.image;
        // An absent colour becomes -1, the table's mark for none.
        EXPECT_EQ(look.text_color.value_or(-1), c.text_color) << "image " << c.image;
        EXPECT_EQ(look.background.value_or(-1), c.background) << "image " << c.image;
        EXPECT_EQ(look.highlight, c.highlight) << "image " << c.image;
    }
    platform::tree_view tree;
    // Without a record there is nothing to style, and the call must cope with that.
    EXPECT_FALSE(orvik::feed_node_look(tree.add(nullptr, "bare")).bold);
}

TEST(feed_tree_images, come_from_the_record_alone) {
    using orvik::feed_state;
    struct image_case {
        const char* url; // null: a folder
        const char* state;
        const char* expanded;
        feed_state run;
        int image;
        int selected;
    };
    // The run state picks the normal image and overrides "paused": a paused feed with new items
    // shows 2. The selected image still follows the pause, so it stays 8 there. Of the run states,
    // failed alone changes the selected image of a feed that is not paused.
    const image_case cases[] = {
        {nullptr, nullptr, "true", feed_state::idle, 6, 7},
        {nullptr, nullptr, "false", feed_state::idle, 9, 11},
        {nullptr, nullptr, nullptr, feed_state::new_items, 9, 11}, // a folder has no run state
        {"http://x", nullptr, nullptr, feed_state::idle, 1, 0},
        {"http://x", "paused", nullptr, feed_state::idle, 5, 8},
        {"http://x", nullptr, nullptr, feed_state::queued, 4, 0},
        {"http://x", nullptr, nullptr, feed_state::downloading, 20, 0},
        {"http://x", nullptr, nullptr, feed_state::new_items, 2, 0},
        {"http://x", nullptr, nullptr, feed_state::nothing_new, 21, 0},
        {"http://x", nullptr, nullptr, feed_state::failed, 3, 3},     // the failure stays in sight
        {"http://x", "paused", nullptr, feed_state::new_items, 2, 8}, // downloaded on request
    };
    for (const auto& c : cases) {
        orvik::feed_t record;
        // Fields are assigned just for non-null columns, so null in the table means unset, not
        // empty.
        if (c.url)
            record.xmlUrl = c.url;
        if (c.state)
            record.state = c.state;
        if (c.expanded)
            record.expanded = c.expanded;
        // Set on the record directly; no tree or node takes part in this test.
        record.download_state = c.run;
        const auto images = orvik::feed_tree_images(record);
        EXPECT_EQ(images.image, c.image) << c.image;
        EXPECT_EQ(images.selected_image, c.selected) << c.image;
    }
}

TEST(view_node_look, images_and_weight_come_from_the_kind_and_the_count) {
    using orvik::item_view_kind;
    struct view_case {
        item_view_kind kind;
        bool broken;
        long unread;
        int image;
        bool bold;
    };
    const view_case cases[] = {
        {item_view_kind::starred, false, 0, 22, false},
        {item_view_kind::starred, false, 3, 22, true},
        {item_view_kind::starred, true, 3, 22, true},    // only a search can be broken
        {item_view_kind::starred, false, -1, 22, false}, // not counted yet
        {item_view_kind::search, false, 0, 23, false},
        {item_view_kind::search, false, 1, 23, true},
        {item_view_kind::search, true, 0, 24, false},
    };
    for (const auto& c : cases) {
        const auto look = orvik::view_node_look(c.kind, c.broken, c.unread);
        EXPECT_EQ(look, (orvik::item_view_look{{c.image, c.image}, c.bold}))
            << static_cast<int>(c.kind) << " " << c.broken << " " << c.unread;
    }
    // The records' nodes draw through it, whatever their other fields say.
    platform::tree_view tree;
    auto starred = std::make_unique<orvik::feed_t>();
    starred->starred_view = true;
    starred->unread = 2;
    starred->expanded = "true";
    platform::tree_node& starred_node = tree.add(nullptr, "s", std::move(starred));
    orvik::apply_image(starred_node);
    EXPECT_EQ(starred_node.image(), 22);
    EXPECT_TRUE(orvik::feed_node_look(starred_node).bold);
    auto search = std::make_unique<orvik::feed_t>();
    search->orvikSearch = "";
    search->search_broken = true;
    platform::tree_node& search_node = tree.add(nullptr, "q", std::move(search));
    orvik::apply_image(search_node);
    EXPECT_EQ(search_node.selected_image(), 24);
    tree.select(&search_node);
    EXPECT_TRUE(orvik::feed_node_look(search_node).highlight);
}

TEST(feed_node_tip, adds_the_reason_to_a_failed_feed) {
    struct tip_case {
        const char* url; // null: a folder
        int image;
        const char* status;
        const char* tip;
    };
    // The reason follows the caption on a second line when the feed has failed and there is a
    // status text. An empty status adds no line break, and "Updated." on a feed with new items is
    // not shown.
    const tip_case cases[] = {
        {"http://x", orvik::tree_image::failed, "Could not resolve host: x",
         "n\nCould not resolve host: x"},
        {"http://x", orvik::tree_image::failed, "", "n"},
        {"http://x", orvik::tree_image::new_items, "Updated.", "n"},
        {"http://x", orvik::tree_image::feed, "", "n"},
        {nullptr, orvik::tree_image::folder_closed, "", "n"},
    };
    for (const auto& c : cases) {
        platform::tree_view tree;
        auto record = std::make_unique<orvik::feed_t>();
        if (c.url)
            record->xmlUrl = c.url;
        // Filled in before the record moves into the tree, since the pointer is empty afterwards.
        record->status = c.status;
        platform::tree_node& node = tree.add(nullptr, "n", std::move(record));
        test_support::show_state(node, c.image);
        EXPECT_EQ(orvik::feed_node_tip(node), c.tip) << c.image << " " << c.status;
    }
    platform::tree_view tree;
    // With no record the tip is the caption alone.
    EXPECT_EQ(orvik::feed_node_tip(tree.add(nullptr, "bare")), "bare");
}
