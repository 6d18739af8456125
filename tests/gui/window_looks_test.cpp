// The looks the secondary windows take from the settings: the links window's colours, the
// font dialog's colour and the scale of the windows' sizes.

#include "app/font_form.h"
#include "app/links_form.h"
#include "app/window_scale.h"
#include "gui_waits.h"
#include "links/saved_links.h"
#include "platform/qt/qt_color.h"
#include "platform/qt/qt_text.h"
#include "platform_fakes.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace orvik;

namespace {

// The dark template's colours, as the settings keep them.
constexpr std::int32_t light = 2236190, dark = 2918438, text = 14211288;

TEST(LinksForm, TakesTheNewsListsRowAndTextColours) {
    opml2tree list;
    platform::tree_view tree;
    test_support::fake_desktop desktop;
    links_parts parts;
    parts.link_list = &list;
    parts.tree = &tree;
    parts.desktop = &desktop;
    saved_links links(parts);
    QObject actions;
    TLinksForm form(links, tree,
                    [&](const char* name) { return new QAction(QString(name), &actions); });
    form.set_colors(light, dark, text);
    QPalette colors = form.tree_widget()->palette();
    // As in the news list: a dark first row, then light and dark in turn.
    EXPECT_EQ(colors.color(QPalette::Base), platform::qt::from_window_color(dark));
    EXPECT_EQ(colors.color(QPalette::AlternateBase), platform::qt::from_window_color(light));
    EXPECT_EQ(colors.color(QPalette::Text), QColor("#D8D8D8"));

    form.set_colors(light, dark, 0); // no colour of its own: the window's text colour
    colors = form.tree_widget()->palette();
    EXPECT_EQ(colors.color(QPalette::Text), form.palette().color(QPalette::Text));
}

TEST(FontForm, GivesTheFontWithItsColourOrNothingWhenCancelled) {
    QWidget owner;
    const QFont chosen("DejaVu Sans", 14);
    gui_test::when_modal_shows(&owner, [&](QWidget& shown) {
        auto& form = dynamic_cast<TFontForm&>(shown);
        EXPECT_EQ(form.selected_color(), 0); // the stored colour to start with
        form.FontDialog1->setCurrentFont(chosen);
        form.set_color(text);
        form.accept();
    });
    const auto picked = choose_panel_font(&owner, QFont("DejaVu Serif", 9), 0);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->color, text);
    EXPECT_EQ(picked->family, platform::qt::from_qt(QFontInfo(chosen).family()));
    EXPECT_EQ(picked->pixel_height, QFontInfo(chosen).pixelSize());

    gui_test::when_modal_shows(&owner, [&](QWidget& shown) {
        auto& form = dynamic_cast<TFontForm&>(shown);
        EXPECT_EQ(form.selected_color(), text);
        form.set_color(light);
        form.reject();
    });
    EXPECT_FALSE(choose_panel_font(&owner, QFont("DejaVu Serif", 9), text));
}

TEST(WindowScale, SizesFollowTheScaleAndTheMainWindowKeepsItsRestoredSize) {
    const QFont unscaled = QApplication::font();
    scale_program_windows(100);
    QWidget main;
    main.resize(500, 400); // as restored from the last run, at the scale of that run
    main.show();
    QDialog kept; // made at start and shown later
    kept.resize(400, 300);

    scale_program_windows(150, &main);
    EXPECT_EQ(main.size(), QSize(500, 400));
    EXPECT_EQ(kept.size(), QSize(600, 450));
    EXPECT_NEAR(QApplication::font().pointSizeF(), unscaled.pointSizeF() * 1.5, 0.01);

    scale_program_windows(120, &main); // a change: every window by it
    EXPECT_EQ(main.size(), QSize(400, 320));
    EXPECT_EQ(kept.size(), QSize(480, 360));
    scale_program_windows(120, &main); // the same again changes nothing
    EXPECT_EQ(main.size(), QSize(400, 320));

    QDialog later; // made after the scale was set: at it when it first shows
    later.resize(200, 100);
    later.show();
    EXPECT_EQ(later.size(), QSize(240, 120));
    later.hide();
    later.show();
    EXPECT_EQ(later.size(), QSize(240, 120));

    scale_program_windows(100, &main);
    EXPECT_EQ(main.size(), QSize(333, 267));
    QApplication::setFont(unscaled);
}

TEST(WindowScale, AScaledWindowStaysOnTheScreenAndComesBackToItsSize) {
    const QFont unscaled = QApplication::font();
    scale_program_windows(100);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    const QSize left_at(area.width() * 9 / 10, area.height() * 9 / 10);
    main.setGeometry(QRect(area.topLeft() + QPoint(20, 20), left_at));
    main.show();
    scale_program_windows(100, &main);

    scale_program_windows(125, &main);
    EXPECT_TRUE(area.contains(main.frameGeometry()))
        << main.frameGeometry().width() << "x" << main.frameGeometry().height() << " on "
        << area.width() << "x" << area.height();
    scale_program_windows(100, &main);
    EXPECT_EQ(main.size(), left_at) << "not shrunk from the size the screen allowed";

    // Resized by the user at 125 %, the way back starts from that size.
    scale_program_windows(125, &main);
    main.resize(500, 250);
    scale_program_windows(100, &main);
    EXPECT_EQ(main.size(), QSize(400, 200));

    // Maximised, the desktop keeps its size.
    main.showMaximized();
    QApplication::processEvents();
    const QSize maximized = main.size();
    scale_program_windows(150, &main);
    EXPECT_EQ(main.size(), maximized);
    EXPECT_TRUE(main.isMaximized());
    scale_program_windows(100, &main);
    QApplication::setFont(unscaled);
}

} // namespace
