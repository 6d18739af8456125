// Where the main window appears: centred on the screen on the first start, where it was left
// on the next, and back on the screen when it was left somewhere no screen is now.

#include "app/main_form.h"
#include "session/session.h"
#include "test_support.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace orvik;

namespace {

class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("ORVIK_HOME", home.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    // One run of the program's window: shown as at start, `use` it, then closed;
    // `after_close` before the window goes.
    void run(const std::function<void(TMainForm&)>& use,
             const std::function<void(TMainForm&)>& after_close = {}) {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {});
        form.show_at_start();
        QApplication::processEvents();
        use(form);
        form.close_with_alt_held();
        if (after_close)
            after_close(form);
    }

    static QRect screen_area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    test_support::temp_dir home;
};

TEST_F(WindowPlacement, TheFirstStartIsCentredOnTheScreenWithItsFrameInside) {
    run([](TMainForm& form) {
        const QRect area = screen_area();
        EXPECT_FALSE(form.isMaximized());
        EXPECT_TRUE(area.contains(form.frameGeometry()))
            << form.frameGeometry().top() << " " << form.frameGeometry().left();
        EXPECT_GE(form.width(), area.width() / 2);
        EXPECT_GE(form.height(), area.height() / 2);
        EXPECT_LT(form.width(), area.width());
        EXPECT_LT(form.height(), area.height());
        EXPECT_LE((form.geometry().center() - area.center()).manhattanLength(), 2);
    });
}

TEST_F(WindowPlacement, SizeAndPlaceAreKeptAndBroughtBackOnTheScreen) {
    struct placement_case {
        const char* name;
        QRect left_at;   // the inside of the window at the last close
        bool maximized;  // at the last close
        bool same_place; // shown exactly there again
        // The desktop calls the hidden window normal again, as X11 window managers do.
        bool normal_once_hidden = false;
    };
    const placement_case cases[] = {
        {"kept", QRect(60, 70, 500, 300), false, true},
        {"kept maximised", QRect(60, 70, 500, 300), true, true},
        {"kept maximised, the closed window called normal", QRect(60, 70, 500, 300), true, true,
         true},
        {"beyond the right edge", QRect(5000, 100, 400, 300), false, false},
        {"above the top edge", QRect(40, -900, 400, 300), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(
            [&](TMainForm& form) {
                form.showNormal();
                form.setGeometry(c.left_at);
                if (c.maximized)
                    form.showMaximized();
                QApplication::processEvents();
            },
            [&](TMainForm& form) {
                if (c.normal_once_hidden)
                    form.setWindowState(Qt::WindowNoState);
            });
        run([&](TMainForm& form) {
            EXPECT_EQ(form.isMaximized(), c.maximized);
            if (c.maximized)
                form.showNormal();
            QApplication::processEvents();
            if (c.same_place)
                EXPECT_EQ(form.geometry(), c.left_at);
            else
                EXPECT_TRUE(screen_area().intersects(form.frameGeometry()))
                    << form.frameGeometry().x() << "," << form.frameGeometry().y();
            EXPECT_EQ(form.size(), c.left_at.size());
        });
    }
}

} // namespace
