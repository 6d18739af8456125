// The search and highlight dialogs, offscreen: what they keep between uses and what the
// highlight dialog's track bar does to the main window's feed tree.

#include "app/highlight_form.h"
#include "app/main_form.h"
#include "app/search_form.h"
#include "content/date_time.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "platform/qt/qt_text.h"
#include "session/session.h"
#include "test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orvik;

namespace {

// Uses one form for all the calls, since what is checked is the state that stays in it from one
// ask() to the next.
TEST(SearchForm, KeepsEveryQueryOfTheRunAndTheBoxesAsTheUserLeftThem) {
    TSearchForm form;
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.CheckBox2->isChecked());
    EXPECT_FALSE(form.CheckBox3->isChecked());
    EXPECT_TRUE(form.Button1->isDefault());

    // The repeated word shows that the history does not merge duplicates; the Cyrillic one goes
    // through the conversion from Qt text.
    for (const char* typed : {"linux", "linux", "погода"}) {
        // Queued before ask(), because ask() does not return until the dialog is answered: the
        // timer fires once the dialog's own event loop runs.
        QTimer::singleShot(0, &form, [&form, typed] {
            form.ComboBox1->setEditText(QString::fromUtf8(typed));
            form.CheckBox1->setChecked(true);
            form.CheckBox2->setChecked(false);
            form.Button1->click();
        });
        const auto query = form.ask(std::nullopt);
        ASSERT_TRUE(query);
        EXPECT_EQ(query->text, platform::qt::from_qt(QString::fromUtf8(typed)));
        EXPECT_TRUE(query->match_case);
        EXPECT_FALSE(query->new_only);
    }
    EXPECT_EQ(form.ComboBox1->count(), 3) << "a query is added each time, also a repeated one";

    QTimer::singleShot(0, &form, [&form] { form.Button2->click(); });
    // Button2 cancels, so no query comes back, yet the tick that the argument true put on
    // CheckBox3 stays.
    EXPECT_FALSE(form.ask(true));
    EXPECT_TRUE(form.CheckBox3->isChecked()) << "a selected folder asks for the selection";
    EXPECT_TRUE(form.CheckBox1->isChecked());
    QTimer::singleShot(0, &form, [&form] { form.Button2->click(); });
    form.ask(std::nullopt);
    EXPECT_TRUE(form.CheckBox3->isChecked()) << "nothing selected leaves the box as it was";
}

TEST(SearchForm, TheMatchesOfAPageAreSetByTypingAndKeptForTheNextSearch) {
    TSearchForm form;
    EXPECT_EQ(form.PageSizeEdit->value(), 500);
    for (const int expected : {120, 120}) {
        QTimer::singleShot(0, &form, [&form, expected] {
            form.ComboBox1->setEditText("linux");
            if (form.PageSizeEdit->value() != expected) {
                // As a person does: the field's text selected, the number typed key by key.
                form.PageSizeEdit->setFocus();
                form.PageSizeEdit->selectAll();
                QTest::keyClicks(form.PageSizeEdit, QString::number(expected));
            }
            form.Button1->click();
        });
        const auto query = form.ask(std::nullopt);
        ASSERT_TRUE(query);
        EXPECT_EQ(query->page_size, static_cast<std::size_t>(expected));
        EXPECT_EQ(query->skip, 0u);
    }
}

TEST(HighlightForm, TheTrackBarRunsFromNoDaysToAMonth) {
    std::vector<int> told;
    // The list is declared before the form, whose callback holds a reference to it.
    THighlightForm form([&](int days) { told.push_back(days); });
    EXPECT_EQ(form.TrackBar1->minimum(), 0);
    EXPECT_EQ(form.TrackBar1->maximum(), 31);
    EXPECT_EQ(form.TrackBar1->pageStep(), 7);
    EXPECT_EQ(form.Label2->text(), "0");
    // A slider reports only a change of value. It starts at 0, so moving to 3 and back gives
    // exactly two calls, {3, 0}, and the label ends at "0" again.
    form.TrackBar1->setValue(3);
    form.TrackBar1->setValue(0);
    EXPECT_EQ(told, (std::vector<int>{3, 0}));
    EXPECT_EQ(form.Label2->text(), "0");
}

// The directory is a member, so it exists before SetUp puts its path in the environment and is
// removed only after TearDown has unset it.
class HighlightWindow : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("ORVIK_HOME", home.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }
    test_support::temp_dir home;
};

TEST_F(HighlightWindow, MarksFeedsUpdatedWithinTheDaysAndClearsAtZero) {
    // A fixed moment, 19500 days after the epoch, keeps the feeds' ages exact however long the
    // test runs and whenever it is started.
    fixed_clock clock{std::chrono::system_clock::time_point(std::chrono::hours(24 * 19500))};
    const date_time now = local_date_time(clock.now());
    const std::string list = home.file("feeds.opml");
    // The ages are 2.5 and 9 days. With limits of 1 and 3 days, "recent" falls outside the first
    // and inside the second, half a day or more from either edge, while "old" is outside both.
    test_support::write_bytes(
        list, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<opml version=\"1.0\"><head/>"
              "<body><outline title=\"recent\" xmlUrl=\"http://127.0.0.1:9/a\" count=\"4\" "
              "countUpdated=\"2\" dateModified=\"" +
                  format_date_text(now - 2.5) +
                  "\"/><outline title=\"old\" xmlUrl=\"http://127.0.0.1:9/b\" dateModified=\"" +
                  format_date_text(now - 9) + "\"/></body></opml>\n");
    // The session gets the same clock the dates were computed from; with the system's clock both
    // feeds would be far too old to be marked.
    orvik::session program(orvik::find_program_dir(), clock);
    TMainForm form(program, {QString::fromStdString(list)});
    platform::tree_node& recent = *form.feed_tree().node_at(0);
    platform::tree_node& old = *form.feed_tree().node_at(1);

    form.action("HighlightFeedsAction")->trigger();
    EXPECT_EQ(recent.image(), tree_image::feed) << "not within the last day";

    form.action("ShowHighlightFormAction")->trigger();
    ASSERT_TRUE(form.highlight_form()->isVisible());
    // Moving the bar is enough to mark the tree: no action is triggered after it. 2.5 days is
    // within 3, 9 is not.
    form.highlight_form()->TrackBar1->setValue(3);
    EXPECT_EQ(recent.image(), tree_image::new_items);
    // The caption keeps the unread count: no item of the feed was read yet.
    EXPECT_EQ(recent.text(), "recent [4/4]");
    EXPECT_EQ(old.image(), tree_image::feed);

    // Zero takes the mark off again, and the caption must come through both changes unaltered.
    form.highlight_form()->TrackBar1->setValue(0);
    EXPECT_EQ(recent.image(), tree_image::feed);
    EXPECT_EQ(recent.text(), "recent [4/4]");
    form.highlight_form()->close();
}

} // namespace
