// Moving nodes by command and by dropping the tree's selection.

#include "manage/move_node.h"
#include "manage_fixture.h"

using namespace orvik;
using manage_test::ManageTest;

namespace {

TEST_F(ManageTest, MoveNodeFollowsTheTargetsKind) {
    const struct {
        const char* target;
        const char* node;
        bool result;
        const char* outline;
    } cases[] = {
        {"Empty", "Alpha", true, "0:News 1:News/Beta 2:Empty 3:Empty/Alpha 4:Gamma "},
        {"Gamma", "Alpha", true, "0:News 1:News/Beta 2:Empty 3:Alpha 4:Gamma "},
        {"Beta", "Gamma", true, "0:News 1:News/Alpha 2:News/Gamma 3:News/Beta 4:Empty "},
        // A folder dropped on a feed goes in front of it with its feeds.
        {"Gamma", "News", true, "0:Empty 1:News 2:News/Alpha 3:News/Beta 4:Gamma "},
        {"Empty", "News", true, "0:Empty 1:Empty/News 2:News/Alpha 3:News/Beta 4:Gamma "},
        {"News", "Alpha", false, "0:News 1:News/Alpha 2:News/Beta 3:Empty 4:Gamma "},
        {"Alpha", "News", false, "0:News 1:News/Alpha 2:News/Beta 3:Empty 4:Gamma "},
        {"Gamma", "Gamma", false, "0:News 1:News/Alpha 2:News/Beta 3:Empty 4:Gamma "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " onto " + c.target);
        SetUp();
        platform::tree_node* node = find(c.node);
        const feed_t* record = record_of(*node);
        EXPECT_EQ(move_node(find(c.target), node), c.result);
        EXPECT_EQ(outline(), c.outline);
        EXPECT_EQ(record_of(*find(c.node)), record); // the record moves with its node
        EXPECT_EQ(tree.node_at(find(c.node)->absolute_index()), find(c.node));
        list.set_modified();
        ASSERT_TRUE(list.save());
        EXPECT_EQ(saved_outline(), outline());
    }
    EXPECT_TRUE(move_node(nullptr, find("Gamma")));
    EXPECT_TRUE(move_node(find("Gamma"), nullptr));
}

TEST_F(ManageTest, DroppingTheSelectionMovesItOpensTheTargetAndMarksTheList) {
    tree.select(find("Alpha"));
    tree.add_to_selection(*find("Gamma"));
    EXPECT_TRUE(drop_selection_on(tree, find("Empty"), list));
    EXPECT_EQ(outline(), "0:News 1:News/Beta 2:Empty 3:Empty/Alpha 4:Empty/Gamma ");
    EXPECT_TRUE(find("Empty")->expanded());
    EXPECT_EQ(record_of(*find("Empty"))->expanded.value(), "true");
    EXPECT_TRUE(list.modified());
}

TEST_F(ManageTest, DroppingSeveralNodesMovesFoldersWithTheirFeedsInSelectionOrder) {
    const struct {
        std::vector<const char*> selected;
        const char* target;
        bool result;
        const char* outline;
    } cases[] = {
        // A folder goes with its feeds; a feed of it chosen too stays inside it.
        {{"Gamma", "News", "Alpha"},
         "Empty",
         true,
         "0:Empty 1:Empty/Gamma 2:Empty/News 3:News/Alpha 4:News/Beta "},
        // In front of a feed, in the order chosen.
        {{"Gamma", "Beta"}, "Alpha", true, "0:News 1:News/Gamma 2:News/Beta 3:News/Alpha 4:Empty "},
        // One already in the target folder stays; the other joins it.
        {{"Alpha", "Gamma"}, "News", true, "0:News 1:News/Alpha 2:News/Beta 3:News/Gamma 4:Empty "},
        // Into one of the chosen or below it: nothing moves, not even the others.
        {{"Gamma", "News"}, "Alpha", false, "0:News 1:News/Alpha 2:News/Beta 3:Empty 4:Gamma "},
        {{"Gamma", "Empty"}, "Empty", false, "0:News 1:News/Alpha 2:News/Beta 3:Empty 4:Gamma "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selected.front()) + "... onto " + c.target);
        SetUp();
        list.set_modified(false);
        tree.clear_selection();
        for (const char* title : c.selected)
            tree.add_to_selection(*find(title));
        EXPECT_EQ(drop_selection_on(tree, find(c.target), list), c.result);
        EXPECT_EQ(outline(), c.outline);
        EXPECT_EQ(list.modified(), c.result);
    }
}

TEST_F(ManageTest, DroppingNothingOrOntoItsOwnFolderMovesNothing) {
    tree.select(find("Alpha"));
    EXPECT_FALSE(drop_selection_on(tree, nullptr, list));
    EXPECT_FALSE(drop_selection_on(tree, find("News"), list)); // its own parent
    EXPECT_FALSE(list.modified());
    tree.clear_selection();
    EXPECT_FALSE(drop_selection_on(tree, find("Empty"), list));
}

} // namespace
