// Pausing feeds from the tree: feeds flip, folders flip each feed below them.

#include "feeds/feed_node.h"
#include "feeds/pause_toggle.h"

#include <gtest/gtest.h>

namespace {

// The list is not attached to the tree; toggle_pause gets it as an argument, and the tests read
// just its modified flag.
struct paused_tree {
    platform::tree_view tree;
    orvik::opml2tree list;

    // The state doubles as the caption and the end of the address. An empty state leaves the field
    // unset, and feed = false leaves out the address, which makes the node a folder.
    platform::tree_node& add(platform::tree_node* parent, const char* state, bool feed = true) {
        auto record = std::make_unique<orvik::feed_t>();
        if (feed)
            record->xmlUrl = std::string("http://example.org/") + state;
        if (*state)
            record->state = std::string(state);
        auto& node = tree.add(parent, state, std::move(record));
        orvik::apply_image(node);
        return node;
    }
};

TEST(PauseToggle, FeedsFlipWithTheirImagesAndMarkTheListModified) {
    // An unset state counts as active, so it turns to paused. For a single feed the result tells
    // whether it is active afterwards.
    const struct {
        const char* state;
        bool result;
        const char* new_state;
        int image, selected_image;
    } cases[] = {
        {"active", false, "paused", 5, 8},
        {"", false, "paused", 5, 8},
        {"paused", true, "active", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // A fresh tree and list for each case, so the modified flag starts clear.
        paused_tree t;
        auto& node = t.add(nullptr, c.state);
        EXPECT_EQ(orvik::toggle_pause(node, t.list), c.result);
        EXPECT_EQ(*orvik::record_of(node)->state, c.new_state);
        EXPECT_EQ(node.image(), c.image);
        EXPECT_EQ(node.selected_image(), c.selected_image);
        EXPECT_TRUE(t.list.modified());
    }
}

TEST(PauseToggle, AFolderFlipsEachFeedBelowItOnItsOwn) {
    paused_tree t;
    auto& folder = t.add(nullptr, "", false);
    auto& paused = t.add(&folder, "paused");
    auto& inner = t.add(&folder, "", false);
    auto& active = t.add(&inner, "active");
    // Each feed turns from its own state, at any depth, rather than all taking one common state.
    EXPECT_TRUE(orvik::toggle_pause(folder, t.list));
    EXPECT_EQ(*orvik::record_of(paused)->state, "active");
    EXPECT_EQ(*orvik::record_of(active)->state, "paused");
}

TEST(PauseToggle, ANodeWithoutARecordIsLeftAlone) {
    paused_tree t;
    auto& bare = t.tree.add(nullptr, "bare");
    // Returns true although nothing was changed, and the list stays unmodified.
    EXPECT_TRUE(orvik::toggle_pause(bare, t.list));
    EXPECT_FALSE(t.list.modified());
}

} // namespace
