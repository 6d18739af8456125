// The enlarged view, the sliding tree, Escape, the reading keys and the panels' fonts with
// the real main window, offscreen.

#include "app/main_form.h"
#include "gui_waits.h"
#include "sample_list_home.h"
#include "session/session.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvik;

namespace {

using WindowShellTest = gui_test::sample_list_home;

QToolBar* main_tool_bar(TMainForm& form) {
    return form.findChild<QToolBar*>("ToolBar1");
}

// Follows one window through entering the enlarged view, sliding the tree in and leaving again.
// FullScreenAction is a toggle, so the same trigger enters and leaves, and each part starts from
// the state the one before left behind.
TEST_F(WindowShellTest, TheEnlargedViewHidesTreeAndToolBarAndTheTreeSlidesInOverIt) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.resize(900, 600);
    form.show();
    form.activateWindow();
    // Activation arrives through window system events, so it is waited for and not assumed after
    // show.
    ASSERT_TRUE(gui_test::wait_for([&] { return form.isActiveWindow(); }));
    QTreeView* tree = form.tree_widget();
    // Measured while docked, to compare with the width of the tree when it lies over the view.
    const int docked_width = tree->width();

    form.action("FullScreenAction")->trigger();
    EXPECT_TRUE(form.action("FullScreenAction")->isChecked());
    EXPECT_FALSE(tree->isVisible());
    EXPECT_FALSE(main_tool_bar(form)->isVisible());

    form.SlideTreeIn();
    // The slide takes time; it has ended when the tree's left edge is at 0.
    ASSERT_TRUE(gui_test::wait_for([&] { return tree->isVisible() && tree->x() == 0; }));
    EXPECT_EQ(tree->parentWidget(), &form) << "over the view, not beside it";
    EXPECT_EQ(tree->width(), docked_width);

    // The first Escape takes the tree away, the second leaves the enlarged view.
    form.action("ExitFullScreenAction")->trigger();
    EXPECT_FALSE(tree->isVisible());
    EXPECT_TRUE(form.action("FullScreenAction")->isChecked());
    form.action("ExitFullScreenAction")->trigger();
    EXPECT_FALSE(form.action("FullScreenAction")->isChecked());
    EXPECT_TRUE(tree->isVisible());
    EXPECT_TRUE(main_tool_bar(form)->isVisible());
    EXPECT_EQ(tree->parentWidget(), form.findChild<QSplitter*>()) << "docked again";

    // Sliding out again docks it too, hidden until the enlarged view ends.
    form.action("FullScreenAction")->trigger();
    form.SlideTreeIn();
    ASSERT_TRUE(gui_test::wait_for([&] { return tree->x() == 0; }));
    form.SlideTreeOut();
    ASSERT_TRUE(gui_test::wait_for([&] { return !tree->isVisible(); }));
    // Leaves the enlarged view, which makes the docked but hidden tree visible again.
    form.action("FullScreenAction")->trigger();
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->parentWidget(), form.findChild<QSplitter*>());
}

TEST_F(WindowShellTest, AFeedPickedFromTheSlidTreeSendsTheTreeAwayWhenItHidesItself) {
    for (const bool auto_hide : {true, false}) {
        SCOPED_TRACE(auto_hide);
        // Written before the session is made, so that the session and the window start with this
        // value.
        test_support::write_bytes(home.file("settings.xml"),
                                  std::string("<settings><windows><channels_tree auto_hide=\"") +
                                      (auto_hide ? "true" : "false") +
                                      "\" /></windows></settings>");
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        form.resize(900, 600);
        form.show();
        QTreeView* tree = form.tree_widget();
        form.action("FullScreenAction")->trigger();
        form.SlideTreeIn();
        ASSERT_TRUE(gui_test::wait_for([&] { return tree->isVisible() && tree->x() == 0; }));
        // Picks the first feed inside the first top entry of the list.
        form.feed_tree().select(form.feed_tree().top(0)->first_child());
        if (auto_hide) {
            EXPECT_TRUE(gui_test::wait_for([&] { return !tree->isVisible(); }));
        } else {
            // Here the tree must stay, so there is no event to wait for; the full limit passes
            // first, so that a late departure would be noticed.
            gui_test::wait_for([] { return false; }, 400);
            EXPECT_TRUE(form.tree_slid_in());
        }
    }
}

TEST_F(WindowShellTest, ReadingKeysBelongToTheFeedTabAndPanelFontsGrowTogether) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    // Adds 1 for each enabled QShortcut at any depth below the window, so another shortcut
    // anywhere in it changes the expected 4.
    auto reading_keys_enabled = [&] {
        int enabled = 0;
        for (QShortcut* key : form.findChildren<QShortcut*>())
            enabled += key->isEnabled();
        return enabled;
    };
    EXPECT_EQ(reading_keys_enabled(), 4);
    form.action("NewTabAction")->trigger();
    ASSERT_EQ(form.tab_count(), 2u);
    // The second tab is made active explicitly, so the count does not depend on whether a new tab
    // opens in front.
    form.set_active_tab(1);
    EXPECT_EQ(reading_keys_enabled(), 0) << "other tabs keep X, Z, comma and period";
    form.set_active_tab(0);
    EXPECT_EQ(reading_keys_enabled(), 4);

    // QFontInfo gives the pixel size really used, whereas QFont::pixelSize is -1 for a font set in
    // points.
    const int tree_pixels = QFontInfo(form.tree_widget()->font()).pixelSize();
    const int list_pixels = QFontInfo(form.list_widget()->font()).pixelSize();
    form.action("IncreasePanelsFontAction")->trigger();
    // One step is one pixel, and a single action moves both panels by it.
    EXPECT_EQ(QFontInfo(form.tree_widget()->font()).pixelSize(), tree_pixels + 1);
    EXPECT_EQ(QFontInfo(form.list_widget()->font()).pixelSize(), list_pixels + 1);
    form.action("DecreasePanelsFontAction")->trigger();
    EXPECT_EQ(QFontInfo(form.tree_widget()->font()).pixelSize(), tree_pixels);
}

// Covers two kinds of unusable setting: an unknown font name with a negative height for the tree,
// and a height of 0 without a name for the list. Both panels must end at the pixel size of the
// application's font.
TEST_F(WindowShellTest, UnreadableFontSettingsFallBackToTheDesktopFont) {
    test_support::write_bytes(
        home.file("settings.xml"),
        "<settings><windows><channels_tree><font name=\"No Such Font 123\" height=\"-4000\" />"
        "</channels_tree><news_list><font height=\"0\" /></news_list></windows></settings>");
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    const int desktop = QFontInfo(QApplication::font()).pixelSize();
    EXPECT_EQ(QFontInfo(form.tree_widget()->font()).pixelSize(), desktop);
    EXPECT_EQ(QFontInfo(form.list_widget()->font()).pixelSize(), desktop);
}

} // namespace
