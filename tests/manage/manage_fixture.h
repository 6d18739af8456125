#pragma once
// A feed list on disk shown in a tree, with the desktop and the feed dialog answered by
// the test.

#include "content/ansi.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "manage/feed_list_commands.h"
#include "platform_fakes.h"
#include "test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace manage_test {

// Answers the feed dialog with `answer` (confirmed unless it says otherwise) and keeps a
// copy of each form it was shown.
class scripted_dialog final : public orvik::feed_dialog {
public:
    bool run(orvik::feed_form& fields) override {
        shown.push_back(fields);
        if (answers.empty())
            return false;
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer(fields);
    }
    std::vector<std::function<bool(orvik::feed_form&)>> answers;
    std::vector<orvik::feed_form> shown;
};

// Folder "News" (open) with two feeds, folder "Empty", and a top-level feed.
inline const char* const sample_list =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<opml version=\"1.0\">\n<head/>\n<body>\n"
    "<outline title=\"News\" text=\"News\" expanded=\"true\">\n"
    "<outline title=\"Alpha\" xmlUrl=\"http://a.example/rss\" state=\"active\" type=\"rss\"/>\n"
    "<outline title=\"Beta\" xmlUrl=\"http://b.example/rss\" state=\"paused\" type=\"rss\"/>\n"
    "</outline>\n"
    "<outline title=\"Empty\" text=\"Empty\"/>\n"
    "<outline title=\"Gamma\" xmlUrl=\"http://g.example/rss\" state=\"active\" type=\"rss\"/>\n"
    "</body>\n</opml>\n";

class ManageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::write_bytes(path, sample_list);
        ASSERT_TRUE(orvik::open_feed_list(list, tree, path));
        std::filesystem::create_directories(dir.file("rss"));
        std::filesystem::create_directories(dir.file("html"));
    }

    orvik::feed_list_parts parts() {
        orvik::feed_list_parts made;
        made.tree = &tree;
        made.feed_list = &list;
        made.desktop = &desktop;
        made.dialog = &dialog;
        made.paths = {dir.file("rss") + "/", dir.file("html") + "/"};
        made.status = [this](int panel, const std::string& text) {
            statuses.push_back(std::to_string(panel) + ":" + text);
        };
        return made;
    }

    platform::tree_node* find(const std::string& title) {
        platform::tree_node* found = nullptr;
        tree.for_each([&](platform::tree_node& node) {
            if (!found && node.text() == title)
                found = &node;
        });
        return found;
    }
    // The titles in depth-first order, each with its depth-first position and parent.
    std::string outline() {
        std::string text;
        tree.for_each([&](platform::tree_node& node) {
            text += std::to_string(node.absolute_index()) + ":" +
                    (node.parent() ? node.parent()->text() + "/" : "") + node.text() + " ";
        });
        return text;
    }
    // The saved file read back into a fresh tree, in the same form.
    std::string saved_outline() {
        platform::tree_view other;
        orvik::opml2tree reread;
        orvik::open_feed_list(reread, other, path);
        std::string text;
        other.for_each([&](platform::tree_node& node) {
            text += std::to_string(node.absolute_index()) + ":" +
                    (node.parent() ? node.parent()->text() + "/" : "") + node.text() + " ";
        });
        return text;
    }

    test_support::temp_dir dir;
    const std::string path = dir.file("feeds.opml");
    platform::tree_view tree;
    orvik::opml2tree list;
    test_support::fake_desktop desktop;
    scripted_dialog dialog;
    std::vector<std::string> statuses;
};

} // namespace manage_test
