// The read marks' commands against a fake window: items, feeds, folders and everything
// marked read, the walk to the next unread item and the list of unread items only.

#include "browse_fixture.h"
#include "content/file_names.h"
#include "feed_states.h"
#include "feeds/feed_tree_look.h"
#include "reading/read_state.h"
#include "reading/reading_marks.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace orvik;

using browse_test::reading_fixture;
using browse_test::three_item_feed;

namespace {

// Runs the reading commands on a small tree and checks that three places agree afterwards: the
// store of read marks, the row images in the list and the counts in the tree's labels. The marking
// fixture fills the store and the labels, a test selects nodes or rows, and a viewer command
// changes the marks. Selecting a row is itself a way of reading it, so the order of selecting and
// marking decides the numbers. Some tests change the store directly to set up a state, which
// leaves the labels behind until show_unread_counts() runs.
constexpr const char* address_one = "http://example.org/one.xml";
constexpr const char* address_two = "http://example.org/two.xml";
constexpr const char* address_three = "http://example.org/three.xml";

// The keys are in the order of the document's items, so three_keys[i] belongs to row i of the full
// list: Beta, alpha, Gamma.
const std::vector<std::uint64_t> three_keys = {identity_key("http://example.org/b"),
                                               identity_key("http://example.org/a"),
                                               identity_key("http://example.org/g")};

std::vector<std::string> captions(const platform::list_view& list) {
    std::vector<std::string> result;
    for (size_t i = 0; i < list.size(); ++i)
        result.push_back(list[i].caption());
    return result;
}

// Folder "Folder" with feeds one and two, then feed three outside any folder; every feed
// has three unread items the store knows.
struct marking : reading_fixture {
    // Members are initialized in the order of declaration, so folder must stay above the two feeds
    // that are put into it.
    platform::tree_node* folder = &add_folder("Folder");
    platform::tree_node* one = &add_feed("One", address_one, folder);
    platform::tree_node* two = &add_feed("Two", address_two, folder);
    platform::tree_node* three = &add_feed("Three", address_three);

    // A label reads total, then unread: "[3/3]". The total comes from the record's count and the
    // unread part from the store, so both are filled before show_unread_counts() writes the
    // labels. note_document() makes the three keys known as unread under the feed's file name.
    marking() {
        for (platform::tree_node* feed : {one, two, three})
            record_of(*feed)->count = "3";
        for (const char* address : {address_one, address_two, address_three}) {
            store_document(address, three_item_feed());
            program.reading.note_document(key(address), three_keys, 100);
        }
        show_unread_counts(tree, program.reading);
    }
    // The store knows a feed by the file name made from its address, not by the address itself.
    static std::string key(const char* address) { return url_to_file_name(address); }
    // The result of count() is dereferenced unchecked, so this may be asked only for addresses the
    // constructor has noted.
    int unread(const char* address) const { return program.reading.count(key(address))->unread; }
};

} // namespace

// Selecting row 1 takes feed one from 3 unread to 2, marking it unread returns it to 3, and the
// folder's label follows as the sum 3 + 3. Marking it read again gives "[3/2]".
TEST(ReadCommands, ItemsMarkedReadAndUnreadAgain) {
    marking f;
    f.tree.select(f.one);
    f.list.select(&f.list[1]);
    ASSERT_EQ(f.unread(address_one), 2) << "selecting reads";
    f.viewer->mark_selected_items(false);
    EXPECT_NE(f.list[1].image(), news_row_image::read);
    EXPECT_EQ(f.unread(address_one), 3);
    EXPECT_EQ(f.one->text(), "One [3/3]");
    EXPECT_EQ(f.folder->text(), "Folder [6/6]");
    f.viewer->mark_selected_items(true);
    EXPECT_EQ(f.list[1].image(), news_row_image::read);
    EXPECT_EQ(f.one->text(), "One [3/2]");

    // Nothing shown in the list: nothing to mark.
    f.tree.select(f.folder);
    // With the folder selected the list has no rows to act on, so the count of feed one must stay
    // at 2 and not return to 3.
    f.viewer->mark_selected_items(false);
    EXPECT_EQ(f.unread(address_one), 2);
}

TEST(ReadCommands, FeedFolderAndEverythingMarkedRead) {
    struct command_case {
        const char* what;
        const char* selected; // of "one", "two", "three", "folder"; the last is current
        std::function<void(feed_viewer&)> command;
        int one, two, three; // unread afterwards
    };
    const std::vector<command_case> cases = {
        {"the feed", "one", [](feed_viewer& v) { v.mark_selected_feed_read(); }, 0, 3, 3},
        {"a folder as the feed", "folder", [](feed_viewer& v) { v.mark_selected_feed_read(); }, 0,
         0, 3},
        {"the feed's folder", "two", [](feed_viewer& v) { v.mark_selected_folder_read(); }, 0, 0,
         3},
        {"the selected folder", "folder", [](feed_viewer& v) { v.mark_selected_folder_read(); }, 0,
         0, 3},
        {"a feed outside folders", "three", [](feed_viewer& v) { v.mark_selected_folder_read(); },
         3, 3, 0},
        {"everything", "one", [](feed_viewer& v) { v.mark_all_read(); }, 0, 0, 0},
        {"two feeds picked with Ctrl", "two three",
         [](feed_viewer& v) { v.mark_selected_feed_read(); }, 3, 0, 0},
        {"a folder and a feed in it", "folder one",
         [](feed_viewer& v) { v.mark_selected_feed_read(); }, 0, 0, 3},
        {"the folders of two feeds", "two three",
         [](feed_viewer& v) { v.mark_selected_folder_read(); }, 0, 0, 0},
        {"one folder for two of its feeds", "one two",
         [](feed_viewer& v) { v.mark_selected_folder_read(); }, 0, 0, 3},
    };
    for (const command_case& c : cases) {
        marking f;
        const std::map<std::string, platform::tree_node*> nodes = {
            {"one", f.one}, {"two", f.two}, {"three", f.three}, {"folder", f.folder}};
        std::istringstream names(c.selected);
        std::string name, current;
        f.tree.clear_selection();
        while (names >> name)
            f.tree.add_to_selection(*nodes.at(current = name));
        c.command(*f.viewer);
        EXPECT_EQ(f.unread(address_one), c.one) << c.what;
        EXPECT_EQ(f.unread(address_two), c.two) << c.what;
        EXPECT_EQ(f.unread(address_three), c.three) << c.what;
        const int folder_unread = c.one + c.two;
        EXPECT_EQ(f.folder->text(),
                  folder_unread ? "Folder [6/" + std::to_string(folder_unread) + "]" : "Folder [6]")
            << c.what;
        if (current == "one" || current == "three") {
            for (std::size_t i = 0; i < f.list.size(); ++i)
                EXPECT_EQ(f.list[i].image(), news_row_image::read) << c.what << " row " << i;
        }
    }
}

// The tray changes only when the last feed with new items is done. After feed one the fake
// window's tray is still unset, meaning nobody touched it; marking everything read then makes it
// idle.
TEST(ReadCommands, MarkingReadEndsTheNewItemsStateAndThenTheTrays) {
    marking f;
    test_support::show_state(*f.one, tree_image::new_items);
    test_support::show_state(*f.three, tree_image::new_items);
    f.tree.select(f.one);
    f.viewer->mark_selected_feed_read();
    EXPECT_EQ(f.one->image(), tree_image::nothing_new);
    EXPECT_EQ(f.three->image(), tree_image::new_items);
    EXPECT_FALSE(f.window.tray) << "feed three still has news";
    f.viewer->mark_all_read();
    EXPECT_EQ(f.three->image(), tree_image::nothing_new);
    EXPECT_EQ(f.window.tray, orvik::tray_state::idle);
}

// Row 0 of feed one and all of feed two are read beforehand, so the walk has to pass over a single
// item and over a whole feed.
TEST(ReadCommands, NextUnreadItemWalksItemsThenFeedsInTreeOrder) {
    marking f;
    f.program.reading.set_read(marking::key(address_one), three_keys[0]);
    f.program.reading.mark_feed_read(marking::key(address_two));
    f.tree.select(f.one);

    ASSERT_TRUE(f.viewer->next_unread_item());
    EXPECT_EQ(f.list.selected(), &f.list[1]) << "the read first item is passed";
    ASSERT_TRUE(f.viewer->next_unread_item());
    EXPECT_EQ(f.list.selected(), &f.list[2]);
    ASSERT_TRUE(f.viewer->next_unread_item());
    EXPECT_EQ(f.tree.selected(), f.three) << "feed two has nothing unread";
    EXPECT_EQ(f.list.selected(), &f.list[0]);
    // The anchor counts items from 1, so row 0 is "#item1". Moving to the item also reads it,
    // which takes feed three from 3 unread to 2.
    EXPECT_EQ(f.main_view.calls.back(),
              "set_document_url " + f.page_path(address_three) + "#item1");
    EXPECT_EQ(f.unread(address_three), 2) << "the item shown is read";

    // An unread item above the focused one in the same feed, found around the end.
    f.viewer->mark_all_read();
    // Selecting row 0 and marking it unread leaves one unread item above the focus once row 2 is
    // selected. The search must go past the last row and start again at the top before it leaves
    // the feed.
    f.list.select(&f.list[0]);
    f.viewer->mark_selected_items(false);
    f.list.select(&f.list[2]);
    ASSERT_TRUE(f.viewer->next_unread_item());
    EXPECT_EQ(f.tree.selected(), f.three);
    EXPECT_EQ(f.list.selected(), &f.list[0]);

    // Without the list: the next feed with unread items is shown.
    f.window.list_shown = false;
    // The false makes the item unread again. This bypasses the viewer, so the labels are refreshed
    // by hand. The walk then starts at feed three, the last in the tree, and has to come round to
    // feed one.
    f.program.reading.set_read(marking::key(address_one), three_keys[1], false);
    show_unread_counts(f.tree, f.program.reading);
    ASSERT_TRUE(f.viewer->next_unread_item());
    EXPECT_EQ(f.tree.selected(), f.one);
    EXPECT_EQ(f.main_view.current, f.page_path(address_one));
    f.window.list_shown = true;

    f.viewer->mark_all_read();
    EXPECT_FALSE(f.viewer->next_unread_item());
    EXPECT_EQ(f.tree.selected(), f.one) << "nothing moves";
}

// The filter applies when the list is filled, not whenever a mark changes. alpha is read by
// selecting it and stays until the feed is shown anew; after a visit to feed two only Gamma is
// left.
TEST(ReadCommands, OnlyUnreadItemsListed) {
    marking f;
    f.program.reading.set_read(marking::key(address_one), three_keys[0]);
    f.tree.select(f.one);
    f.viewer->set_only_unread(true);
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"alpha", "Gamma"}));
    f.list.select(&f.list[0]);
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"alpha", "Gamma"}))
        << "an item read while shown stays";
    // alpha is row 0 of the filtered list but the second item of the document, and the page must
    // go to "#item2". A row number used as the item number would give "#item1".
    EXPECT_EQ(f.main_view.calls.back(), "set_document_url " + f.page_path(address_one) + "#item2")
        << "rows keep their items";

    f.tree.select(f.two);
    EXPECT_EQ(f.list.size(), 3u);
    f.tree.select(f.one);
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Gamma"}));
    f.viewer->set_only_unread(false);
    EXPECT_EQ(captions(f.list), (std::vector<std::string>{"Beta", "alpha", "Gamma"}));
}
