// Ctrl+F finds in the page shown, with the real web engine: the keys typed one by one into
// the find bar, Enter and Shift+Enter walking the matches, another tab's page searched once
// it is in front, Escape closing the bar; the search over the stored feeds keeps F7.

#include "app/find_bar.h"
#include "app/main_form.h"
#include "browse/page_tabs.h"
#include "gui_waits.h"
#include "session/session.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvik;

namespace {

class FindInPage : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("ORVIK_HOME", home.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    test_support::temp_dir home;
};

bool page_holds(platform::qt::qt_web_view& view, const char* text) {
    return gui_test::wait_for([&] {
        return gui_test::evaluate(view, "document.body ? document.body.innerText : ''")
            .toString()
            .contains(QString::fromUtf8(text));
    });
}

bool result_is(find_bar& bar, const char* text) {
    return gui_test::wait_for([&] { return bar.result()->text() == QString::fromUtf8(text); });
}

TEST_F(FindInPage, CtrlFFindsInTheShownPageForwardAndBackAndF7StaysTheFeedSearch) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    form.resize(1000, 700);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.action("FindInPageAction")->shortcut(), QKeySequence("Ctrl+F"));
    EXPECT_EQ(form.action("SearchAction")->shortcut(), QKeySequence("F7"));

    platform::qt::qt_web_view& view = *form.main_view();
    view.write_html("<html><body><p>apple one</p><p>pear</p><p>apple two</p>"
                    "<p>apple three</p></body></html>");
    ASSERT_TRUE(page_holds(view, "apple three"));
    find_bar& bar = *form.page_find_bar();
    EXPECT_FALSE(bar.isVisible());

    view.setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar.field());
    QTest::keyClicks(bar.field(), "apple");
    EXPECT_TRUE(result_is(bar, "1 из 3")) << bar.result()->text().toStdString();
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_TRUE(result_is(bar, "2 из 3")) << bar.result()->text().toStdString();
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_TRUE(result_is(bar, "3 из 3")) << bar.result()->text().toStdString();
    QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(result_is(bar, "2 из 3")) << bar.result()->text().toStdString();
    QTest::keyClick(bar.field(), Qt::Key_Backspace);
    QTest::keyClicks(bar.field(), "x");
    EXPECT_TRUE(result_is(bar, "Не найдено")) << bar.result()->text().toStdString();

    // Another tab in front: Ctrl+F there searches its page.
    form.tabs().ShowHtmlInTab("<html><body><p>kiwi and kiwi</p></body></html>", "Kiwi", true);
    auto& second = *dynamic_cast<platform::qt::qt_web_view*>(form.tab_view(1));
    ASSERT_TRUE(page_holds(second, "kiwi and"));
    second.setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), bar.field());
    QTest::keyClicks(bar.field(), "kiwi");
    EXPECT_TRUE(result_is(bar, "1 из 2")) << bar.result()->text().toStdString();

    QTest::keyClick(bar.field(), Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(bar.result()->text().isEmpty());
}

} // namespace
