// Managing the feed list from the main window: the tree's folders, the feed dialog, the
// import dialog, drops.

#include "app/main_form.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "gui_waits.h"
#include "session/session.h"
#include "test_support.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvik;

namespace {

class FeedTreeManagementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVIK_HOME", home.path().c_str(), 1);
        std::filesystem::copy_file(std::string(ORVIK_SOURCE_DIR) + "/resources/sample.opml", list);
    }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    test_support::temp_dir home;
    const std::string list = home.file("feeds.opml");
};

platform::tree_node* first_folder(platform::tree_view& tree) {
    for (size_t i = 0; i < tree.top_count(); ++i)
        if (is_folder_node(*tree.top(i)) && tree.top(i)->has_children())
            return tree.top(i);
    return nullptr;
}

TEST_F(FeedTreeManagementTest, CollapsingAndExpandingAFolderKeepsItsStateAndRedrawsItsIcon) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    QApplication::processEvents();
    platform::tree_node* folder = first_folder(form.feed_tree());
    ASSERT_NE(folder, nullptr);
    QTreeView* view = form.tree_widget();
    auto* model = view->model();
    const QModelIndex index = model->index(static_cast<int>(folder->index()), 0);

    view->expand(index);
    view->collapse(index);
    EXPECT_FALSE(folder->expanded());
    EXPECT_EQ(record_of(*folder)->expanded.value(), "false");
    EXPECT_EQ(folder->image(), tree_image::folder_closed);
    EXPECT_EQ(folder->selected_image(), tree_image::folder_closed_selected);

    view->expand(index);
    EXPECT_EQ(record_of(*folder)->expanded.value(), "true");
    EXPECT_EQ(folder->image(), tree_image::folder_open);
    EXPECT_FALSE(program.feed_list.modified());

    // The state reaches the file at the next save.
    view->collapse(index);
    ASSERT_TRUE(program.feed_list.save());
    EXPECT_NE(test_support::read_bytes(list).find("expanded=\"false\""), std::string::npos);
}

} // namespace
