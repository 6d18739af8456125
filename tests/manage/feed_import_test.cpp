// Importing feeds from another reader's list file.

#include "manage/feed_import.h"
#include "manage_fixture.h"

using namespace orvik;
using manage_test::ManageTest;

namespace {

TEST_F(ManageTest, ImportingAllFeedsOfAnotherReadersFileMergesThemAndEmptiesTheImportTree) {
    feed_import import;
    ASSERT_TRUE(
        import.open(test_support::data_file("opml20-feedly-nested-utf8-cyrillic.opml"), desktop));
    ASSERT_FALSE(import.tree().empty());
    const size_t imported = import.tree().size();
    list.set_modified();
    ASSERT_TRUE(import.insert_all(list));
    EXPECT_EQ(tree.size(), 5u + imported);
    EXPECT_EQ(tree.selected(), tree.first());
    EXPECT_TRUE(import.tree().empty());
    EXPECT_FALSE(list.modified());
    EXPECT_EQ(saved_outline(), outline());

    // Again, with nothing opened: nothing is merged.
    EXPECT_FALSE(import.insert_all(list));
    EXPECT_EQ(tree.size(), 5u + imported);
}

TEST_F(ManageTest, InsertingOneImportedFeedGoesThroughTheFeedDialog) {
    feed_import import;
    ASSERT_TRUE(import.open(path, desktop));
    import.tree().select(import.tree().top(0)->child(0)); // Alpha
    desktop.clipboard = "http://clipboard.example/";
    dialog.answers = {[](feed_form&) { return true; }};
    feed_list_commands commands(parts());
    ASSERT_NE(import.insert_selected(commands, desktop), nullptr); // a duplicate: asked, OK
    EXPECT_EQ(dialog.shown.at(0).address, "http://a.example/rss");
    EXPECT_EQ(dialog.shown.at(0).title, "Alpha");
    EXPECT_EQ(desktop.clipboard, "");
    EXPECT_EQ(desktop.messages.size(), 1u);

    // A folder of the import tree opens the dialog with an empty address.
    import.tree().select(import.tree().top(1));
    dialog.answers = {[](feed_form&) { return false; }};
    EXPECT_EQ(import.insert_selected(commands, desktop), nullptr);
    EXPECT_EQ(dialog.shown.at(1).address, "");
    EXPECT_EQ(dialog.shown.at(1).title, "Empty");
}

TEST_F(ManageTest, AnImportFileNestedTooDeeplyIsRefusedWithAMessage) {
    std::string outlines;
    for (size_t level = 0; level <= opml2tree::max_outline_depth; ++level)
        outlines += "<outline title=\"Level\">";
    for (size_t level = 0; level <= opml2tree::max_outline_depth; ++level)
        outlines += "</outline>";
    const std::string deep = dir.file("deep.opml");
    test_support::write_bytes(deep, "<opml><body>" + outlines + "</body></opml>");
    feed_import import;
    EXPECT_FALSE(import.open(deep, desktop));
    EXPECT_TRUE(import.tree().empty());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(desktop.messages[0].text.find(opml2tree::too_deep_sentence()), std::string::npos);
    EXPECT_FALSE(import.insert_all(list));
    EXPECT_EQ(tree.size(), 5u);
}

TEST_F(ManageTest, AnImportFileThatCannotBeReadLeavesTheImportTreeEmpty) {
    feed_import import;
    EXPECT_FALSE(import.open(dir.file("absent.opml"), desktop));
    EXPECT_TRUE(import.tree().empty());
    EXPECT_FALSE(import.insert_all(list));
    EXPECT_EQ(tree.size(), 5u);
}

} // namespace
