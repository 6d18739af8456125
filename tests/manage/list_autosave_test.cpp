// The feed list written soon after every change, including those the list does not count
// as modified, and the selected node's place kept for the next start.

#include "feeds/feed_node.h"
#include "manage/list_autosave.h"
#include "manage_fixture.h"
#include "reading/read_state.h"
#include "reading/reading_marks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvik;
using manage_test::ManageTest;

namespace {

// One edit to the list and what the saved file must show for it. The cases of a table run in order
// on one tree, so each `change` sees the edits of the cases before it; `what` only labels
// failures.
struct change_case {
    const char* what;
    std::function<void(ManageTest&, platform::tree_view&)> change;
    const char* saved; // a piece of the file that shows the change
};

} // namespace

class ListAutosaveTest : public ManageTest {
protected:
    using ManageTest::find;
    using ManageTest::outline;
    using ManageTest::saved_outline;
};

// Each case goes through the same steps: the edit alone leaves the file untouched, then one tick
// writes it. The file is checked by its text and, read back, by its outline against the tree.
TEST_F(ListAutosaveTest, EveryChangeReachesTheFileAtTheNextTick) {
    const std::vector<change_case> cases = {
        {"a folder closed (not counted as modified)",
         [](ManageTest&, platform::tree_view& tree) { set_node_open(*tree.first(), false); },
         "title=\"News\" text=\"News\" expanded=\"false\""},
        {"a rename",
         [](ManageTest&, platform::tree_view& tree) {
             // Positions count from 0 through the whole tree, nodes inside a closed folder
             // included: News is 0, Alpha 1, Beta 2. So 4 is still Gamma although the case before
             // closed News. The title in the record and the text of the node are separate, and a
             // rename sets both.
             platform::tree_node* gamma = tree.node_at(4);
             record_of(*gamma)->title = "Renamed";
             gamma->set_text("Renamed");
         },
         "title=\"Renamed\""},
        {"a feed paused",
         [](ManageTest&, platform::tree_view& tree) {
             record_of(*tree.node_at(1))->state = "paused";
         },
         "title=\"Alpha\" text=\"Alpha\" xmlUrl=\"http://a.example/rss\" state=\"paused\""},
        {"a node moved (a sort moves nodes the same way)",
         [](ManageTest&, platform::tree_view& tree) { tree.move(*tree.node_at(4), nullptr, 0); },
         ""},
        {"a feed deleted",
         [](ManageTest&, platform::tree_view& tree) { tree.remove(*tree.node_at(3)); }, ""},
    };
    // One saver serves all the cases, so it has to notice each change against its own last save,
    // not against the list as first opened.
    list_autosave saver(list);
    for (const change_case& c : cases) {
        const std::string before = outline();
        const std::string bytes_before = test_support::read_bytes(path);
        c.change(*this, tree);
        // Changing the tree must not write by itself; only the tick does. Without this check a
        // save made straight from the edit would pass the rest of the loop.
        EXPECT_EQ(test_support::read_bytes(path), bytes_before)
            << c.what << ": not before the tick";
        ASSERT_TRUE(saver.tick()) << c.what;
        const std::string saved = test_support::read_bytes(path);
        EXPECT_NE(saved, bytes_before) << c.what;
        EXPECT_NE(saved.find(c.saved), std::string::npos) << c.what << "\n" << saved;
        // Reading the file back and comparing outlines covers changes of order and number of
        // nodes, which a search for one piece of text cannot show.
        EXPECT_EQ(saved_outline(), outline()) << c.what;
        EXPECT_FALSE(list.modified()) << c.what;
    }
    // Nothing changed: nothing written (a removed file stays away).
    std::filesystem::remove(path);
    // A tick with nothing to save still returns true, so the result alone does not tell whether a
    // file was written. Removing the file first does: a needless write would bring it back.
    ASSERT_TRUE(saver.tick());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ListAutosaveTest, AListOpenedAfreshIsNotWrittenBackUntilItChanges) {
    const std::string other_path = dir.file("other.opml");
    const std::string other_bytes =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<opml version=\"1.0\"><head/><body>"
        "<outline title=\"Other\" xmlUrl=\"http://o.example/rss\"/></body></opml>\n";
    test_support::write_bytes(other_path, other_bytes);
    // The saver is made before the other file is opened into the same list. It is tied to the list
    // object, so it must follow the list to its new path and take the freshly read state as
    // already saved.
    list_autosave saver(list);
    ASSERT_TRUE(open_feed_list(list, tree, other_path));
    ASSERT_TRUE(saver.tick());
    EXPECT_EQ(test_support::read_bytes(other_path), other_bytes) << "kept as it was (UTF-8)";

    record_of(*tree.first())->title = "Changed";
    ASSERT_TRUE(saver.tick());
    EXPECT_NE(test_support::read_bytes(other_path).find("Changed"), std::string::npos);
}

TEST_F(ListAutosaveTest, TheSelectedNodesPlaceIsKeptForTheNextStart) {
    // The place file holds the position of the selected node as a number, not its title, and is
    // separate from the feed list.
    const std::string place = dir.file(tree_place_file_name);
    platform::tree_view fresh;
    EXPECT_EQ(stored_place(fresh, place), nullptr) << "no file";

    list_autosave saver(list);
    // Once the path is given, the tick writes the selection along with its other work; no separate
    // call stores it.
    saver.keep_place_in(place);
    tree.select(find("Beta"));
    ASSERT_TRUE(saver.tick());
    // A second list and tree stand for the next start. No node is shared with the first tree, so
    // Beta can be found again only through what the two files hold.
    opml2tree again;
    ASSERT_TRUE(open_feed_list(again, fresh, path));
    platform::tree_node* restored = stored_place(fresh, place);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->text(), "Beta");

    // A list grown shorter since: no node there.
    test_support::write_bytes(place, "5\n");
    // The sample has five nodes at positions 0 to 4, so 5 is the first position past the end. It
    // gives null, as do text that is no number and a file that is not there.
    EXPECT_EQ(stored_place(fresh, place), nullptr);
    test_support::write_bytes(place, "junk\n");
    EXPECT_EQ(stored_place(fresh, place), nullptr);
}

// The process that changed the list dies at once after a tick: the change is on disk.
TEST_F(ListAutosaveTest, AChangeSurvivesAKillRightAfterTheTick) {
    // The child works on its own copy of the list and tree; the parent's stay as they were, and
    // the two share only the files on disk. SIGKILL runs no destructors and no exit handlers, so
    // nothing can finish the save after the tick.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        list_autosave saver(list);
        set_node_open(*find("News"), false);
        tree.remove(*find("Gamma"));
        saver.tick();
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This also fails if the child got as far as `_exit`, which would mean the signal did not end
    // it.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Positions close up after the removal. Nothing waits for a write here, so for a list this
    // short the tick must have the file complete when it returns.
    EXPECT_EQ(saved_outline(), "0:News 1:News/Alpha 2:News/Beta 3:Empty ");
    EXPECT_NE(test_support::read_bytes(path).find("expanded=\"false\""), std::string::npos);
}

// A long list is written on a thread of its own; the file is the one a direct save writes.
class BackgroundAutosaveTest : public ListAutosaveTest {
protected:
    // `feeds` feeds in folders of 50, long enough that writing them takes a while.
    void open_long_list(int feeds) {
        std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                           "<opml version=\"1.0\"><head/><body>\n";
        for (int i = 0; i < feeds; ++i) {
            // Every 50th feed starts a folder and first closes the one before, except at 0 where
            // none is open. Feed 49 ends Folder 0, and feed 50 closes it and opens Folder 1. The
            // last folder is closed after the loop, so `feeds` must be at least 1.
            if (i % 50 == 0)
                text += (i ? "</outline>\n" : "") + std::string("<outline title=\"Folder ") +
                        std::to_string(i / 50) + "\" expanded=\"true\">\n";
            const std::string n = std::to_string(i);
            // The entities are decoded on reading, so the tests look for "Feed 7 & more", while
            // the saved file has `&amp;` again.
            text += "<outline title=\"Feed " + n + " &amp; more\" xmlUrl=\"http://h" + n +
                    ".example/rss?a=1&amp;b=2\" state=\"active\" ETag=\"&quot;" + n +
                    "&quot;\" description=\"A feed about things\" type=\"rss\"/>\n";
        }
        text += "</outline>\n</body></opml>\n";
        test_support::write_bytes(path, text);
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(open_feed_list(list, tree, path));
    }
    // What a direct save of the list as it is writes.
    std::string direct_save() {
        // Each call overwrites the same side file, so callers keep the returned bytes. The list's
        // own file is not touched.
        const std::string other = dir.file("direct.opml");
        EXPECT_TRUE(list.save(other));
        return test_support::read_bytes(other);
    }
};

TEST_F(BackgroundAutosaveTest, TheFileIsTheOneADirectSaveWrites) {
    const std::vector<change_case> cases = {
        {"a folder closed (not counted as modified)",
         [](ManageTest&, platform::tree_view& tree) { set_node_open(*tree.first(), false); },
         "title=\"News\" text=\"News\" expanded=\"false\""},
        {"a rename",
         [](ManageTest&, platform::tree_view& tree) {
             platform::tree_node* gamma = tree.node_at(4);
             record_of(*gamma)->title = "Renamed & more";
             gamma->set_text("Renamed & more");
         },
         "title=\"Renamed & more\""},
        {"a feed deleted",
         [](ManageTest&, platform::tree_view& tree) { tree.remove(*tree.node_at(3)); }, ""},
    };
    list_autosave saver(list);
    // With a limit of 0 even the five-node sample goes to the writing thread.
    saver.write_in_background_from(0);
    for (const change_case& c : cases) {
        const std::string bytes_before = test_support::read_bytes(path);
        c.change(*this, tree);
        ASSERT_TRUE(saver.tick()) << c.what;
        // The flag is already down when the tick returns, whether or not the thread is done.
        EXPECT_FALSE(list.modified()) << c.what;
        // Waits for the thread and gives its result. Reading the file before this could still find
        // the old bytes.
        ASSERT_TRUE(list.finish_saving()) << c.what;
        const std::string saved = test_support::read_bytes(path);
        EXPECT_NE(saved, bytes_before) << c.what;
        EXPECT_NE(saved.find(c.saved), std::string::npos) << c.what << "\n" << saved;
        EXPECT_EQ(saved, direct_save()) << c.what;
        EXPECT_EQ(saved_outline(), outline()) << c.what;
        // The next save is due after a while; save_now does not wait for it.
        ASSERT_TRUE(saver.save_now());
    }
}

// Whatever waits for the list's file (the exit save, the save after a run, the list going
// away) finds the write started in the background finished, and what changed since saved.
TEST_F(BackgroundAutosaveTest, SavesAfterwardsWaitForTheWriteUnderWay) {
    // The length makes it likely that the write is still running when the second change comes. The
    // checks hold even if it has already finished.
    open_long_list(3000);
    const struct {
        const char* what;
        // `save_if_modified` is handed only the list, so the wait for a running write has to be in
        // the list itself and not just in the saver.
        std::function<bool(list_autosave&, opml2tree&)> save;
    } cases[] = {
        {"the exit save", [](list_autosave& saver, opml2tree&) { return saver.save_now(); }},
        {"saving a modified list",
         [](list_autosave&, opml2tree& own) { return save_if_modified(own); }},
    };
    for (const auto& c : cases) {
        list_autosave saver(list);
        saver.write_in_background_from(0);
        record_of(*find("Feed 7 & more"))->state = "paused";
        list.set_modified();
        ASSERT_TRUE(saver.tick()) << c.what;
        // Changed while the write is under way.
        record_of(*find("Feed 8 & more"))->state = "paused";
        // The tick took the flag down, so it is raised again for the second change;
        // `save_if_modified` goes by it.
        list.set_modified();
        ASSERT_TRUE(c.save(saver, list)) << c.what;
        EXPECT_FALSE(list.saving()) << c.what;
        const std::string saved = test_support::read_bytes(path);
        EXPECT_EQ(saved, direct_save()) << c.what;
        // The writer has its own order of attributes: `description` follows `xmlUrl` and `state`
        // comes later, unlike the text built in `open_long_list`.
        EXPECT_NE(saved.find("h8.example/rss?a=1&amp;b=2\" description=\"A feed about things\" "
                             "state=\"paused\""),
                  std::string::npos)
            << c.what;
    }

    // The list going away waits too.
    std::string expected;
    {
        // At the end of the block the saver goes first, then the tree, then the list. The write
        // must be complete after that, though the tree it was started from is destroyed before the
        // list.
        opml2tree own;
        platform::tree_view own_tree;
        ASSERT_TRUE(open_feed_list(own, own_tree, path));
        list_autosave saver(own);
        saver.write_in_background_from(0);
        set_node_open(*own_tree.first(), false);
        // Saving to another path gives the bytes to expect but must not count as saving the list's
        // own file: the tick below still has to write that.
        ASSERT_TRUE(own.save(dir.file("expected.opml")));
        expected = test_support::read_bytes(dir.file("expected.opml"));
        ASSERT_TRUE(saver.tick());
    }
    EXPECT_EQ(test_support::read_bytes(path), expected);
}

// The write takes the tree as it was when the save began: it may change or lose nodes at
// once. A save after a refresh does not wait for the spacing between saves.
TEST_F(BackgroundAutosaveTest, TheTreeAsItWasAtTheSaveIsWrittenWhateverFollows) {
    open_long_list(3000);
    list_autosave saver(list);
    saver.write_in_background_from(0);
    record_of(*find("Feed 7 & more"))->state = "paused";
    // Taken before the tick, since the tree is changed right after it and a later direct save
    // would include those changes.
    const std::string expected = direct_save();
    ASSERT_TRUE(saver.tick());
    // Removes Folder 0 with feeds 0 to 49, the just paused feed 7 among them, while the thread may
    // still be writing. The file must hold them all the same, and must not show the new title of
    // feed 2000.
    tree.remove(*tree.first());
    record_of(*find("Feed 2000 & more"))->title = "Renamed";
    ASSERT_TRUE(list.finish_saving());
    EXPECT_EQ(test_support::read_bytes(path), expected);

    ASSERT_TRUE(saver.tick()); // the write looked at
    // Feed 60 is in Folder 1, so it is still there after Folder 0 was removed.
    record_of(*find("Feed 60 & more"))->state = "paused";
    list.set_modified();
    ASSERT_TRUE(saver.save_soon());
    ASSERT_TRUE(list.finish_saving());
    // This save brings in everything since the first one: the removed folder, the renamed feed and
    // the paused one.
    EXPECT_EQ(test_support::read_bytes(path), direct_save());
}

// Killed at any moment of a background write, the process leaves the old file or the new
// one, never a mix.
TEST_F(BackgroundAutosaveTest, AKillDuringTheWriteLeavesTheOldFileOrTheNew) {
    open_long_list(5000);
    const std::string old_bytes = test_support::read_bytes(path);
    // The folder is closed only to get the bytes of the new file, then opened again, so that
    // closing it in each child is a real change.
    set_node_open(*tree.first(), false);
    const std::string new_bytes = direct_save();
    set_node_open(*tree.first(), true);
    ASSERT_NE(old_bytes, new_bytes);
    bool saw_old = false, saw_new = false;
    // -1: killed once the write is done.
    for (const int delay_us : {0, 200, 1000, 3000, 6000, 10000, 20000, 40000, 200000, -1}) {
        // An earlier round may have left the new file; each round has to start from the old one.
        test_support::write_bytes(path, old_bytes);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The saver is made after the fork, so the writing thread starts inside the child. A
            // fork copies only the calling thread, and one started earlier by the parent would not
            // run there.
            list_autosave saver(list);
            saver.write_in_background_from(0);
            set_node_open(*tree.first(), false);
            saver.tick();
            if (delay_us >= 0)
                ::usleep(delay_us);
            else
                list.finish_saving();
            ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string left = test_support::read_bytes(path);
        // Either file is right at any delay, since how far the thread gets depends on the machine.
        // The parent reads only after the child is dead, so nothing changes the file meanwhile.
        EXPECT_TRUE(left == old_bytes || left == new_bytes) << "killed after " << delay_us << " us";
        saw_old = saw_old || left == old_bytes;
        saw_new = saw_new || left == new_bytes;
    }
    // The round with -1 waits for the write before the kill, so at least one round must leave the
    // new file. Whether a round catches the old one is a matter of timing.
    EXPECT_TRUE(saw_new) << "a kill after the write leaves the new file";
}

// A write that failed sets the modified flag again; the next save tries again.
TEST_F(BackgroundAutosaveTest, AFailedWriteIsReportedAndTriedAgain) {
    const std::string folder = dir.file("lists");
    std::filesystem::create_directories(folder);
    const std::string moved = folder + "/feeds.opml";
    test_support::write_bytes(moved, manage_test::sample_list);
    ASSERT_TRUE(open_feed_list(list, tree, moved));
    list_autosave saver(list);
    saver.write_in_background_from(0);
    // With its folder gone the file cannot be created, so the write started by the tick has to
    // fail.
    std::filesystem::remove_all(folder);
    set_node_open(*tree.first(), false);
    // True here means only that the write was begun; its failure shows in the next call that waits
    // for it.
    ASSERT_TRUE(saver.tick()) << "started";
    EXPECT_FALSE(saver.save_now());
    EXPECT_TRUE(list.modified());

    std::filesystem::create_directories(folder);
    // Nothing in the list has changed since the failure. The folder closed before it must still
    // count as unsaved, or this call would have nothing to write.
    ASSERT_TRUE(saver.save_now());
    EXPECT_FALSE(list.modified());
    EXPECT_NE(test_support::read_bytes(moved).find("expanded=\"false\""), std::string::npos);
}

TEST_F(ManageTest, DeletingFeedsForgetsTheirReadMarks) {
    read_state reading;
    const auto key_of = [&](const char* title) { return reading_key(*record_of(*find(title))); };
    for (const char* title : {"Alpha", "Beta", "Gamma"})
        reading.note_document(key_of(title), {identity_key("x"), identity_key("y")}, 100);
    // The keys are taken while the nodes exist: they are made from the feed's record, which can no
    // longer be looked up by title once the feed is deleted.
    const std::string alpha = key_of("Alpha"), beta = key_of("Beta"), gamma = key_of("Gamma");
    feed_list_parts with_marks = parts();
    with_marks.reading = &reading;
    feed_list_commands commands(with_marks);
    // One answer for each of the two deletions below, in order.
    desktop.message_answers = {platform::message_result::ok, platform::message_result::ok};

    tree.select(find("Gamma"));
    ASSERT_TRUE(commands.delete_selected());
    EXPECT_FALSE(reading.knows(gamma));
    // Deleting one feed must leave the marks of the others alone.
    EXPECT_TRUE(reading.knows(alpha));

    // News holds Alpha and Beta. Only the folder is selected, so the command has to go through the
    // feeds inside it to forget their marks.
    tree.select(find("News"));
    ASSERT_TRUE(commands.delete_selected());
    EXPECT_FALSE(reading.knows(alpha)) << "the feeds below a deleted folder";
    EXPECT_FALSE(reading.knows(beta));
}
