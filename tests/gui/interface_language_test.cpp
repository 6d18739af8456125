// The window's main paths once in each language: menus, a failed feed's reason, the options
// dialog and a question. Russian is the program's own text, English comes from the built
// catalogue; a catalogue that doubles every text must leave every control room for it.

#include "app/main_form.h"
#include "app/options_form.h"
#include "content/ansi.h"
#include "core/version.h"
#include "feeds/feed_tree_look.h"
#include "gui_waits.h"
#include "platform/qt/catalogue/qt_catalogue.h"
#include "session/session.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

using namespace orvik;
namespace fs = std::filesystem;

namespace {

struct language_case {
    const char* name;
    const char* language;
    const char* file_menu;
    const char* new_feed;
    const char* failure;
    const char* options_title;
    const char* first_page;
    const char* delete_question;
    const char* help_page; // the end of the help's address
    // One Russian word, two commands: the tree's and the view's.
    const char* expand_tree;
    const char* enlarge_view;
};

const language_case languages[] = {
    {"Russian", "ru", "&Файл", "Новый канал", "Не удалось соединиться с сервером.", "Настройки",
     "Оформление", "Удалить ссылку: \"Broken\"", "/help/index.html", "Развернуть", "Развернуть"},
    {"English", "en", "&File", "New feed", "Could not connect to the server.", "Options",
     "Appearance", "Delete \"Broken\"", "/help/en/index.html", "Expand", "Enlarge view"},
};

// A feed the last run failed to reach, as the list keeps it: the Russian reason and its code.
std::string failed_list() {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<opml "
           "version=\"1.0\"><head/><body>"
           "<outline title=\"Broken\" text=\"Broken\" xmlUrl=\"http://127.0.0.1:9/feed\" "
           "lastFailure=\"" +
           ansi("Не удалось соединиться с сервером.") +
           "\" lastFailureCode=\"cannot_connect\"/></body></opml>\r\n";
}

class InterfaceLanguageTest : public ::testing::TestWithParam<language_case> {
protected:
    void SetUp() override {
        const catalogue_outcome outcome = install_catalogue(
            GetParam().language, catalogue_dirs(), program_version, QCoreApplication::instance());
        ASSERT_EQ(outcome.language, GetParam().language) << outcome.problem;
        test_support::write_bytes(list, failed_list());
    }
    void TearDown() override { uninstall_catalogue(); }

    test_support::temp_dir home;
    test_support::scoped_env program_home{"ORVIK_HOME", home.path().c_str()};
    const std::string list = home.file("feeds.opml");
};

TEST_P(InterfaceLanguageTest, TheWindowsMainPathsSpeakTheLanguage) {
    const language_case& c = GetParam();
    session program(find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();

    ASSERT_FALSE(form.menuBar()->actions().isEmpty());
    EXPECT_EQ(form.menuBar()->actions().front()->text(), QString::fromUtf8(c.file_menu));
    EXPECT_EQ(form.findChild<QAction*>("NewFeedAction")->text(), QString::fromUtf8(c.new_feed));
    EXPECT_EQ(form.findChild<QAction*>("N39")->text(), QString::fromUtf8(c.expand_tree));
    EXPECT_EQ(form.findChild<QAction*>("FullScreenAction")->text(),
              QString::fromUtf8(c.enlarge_view));

    EXPECT_TRUE(form.space().help_index().ends_with(c.help_page)) << form.space().help_index();

    // The failed feed says why in its tool tip and, selected, in the status bar.
    platform::tree_node* broken = form.feed_tree().first();
    ASSERT_EQ(broken->text(), "Broken");
    EXPECT_EQ(feed_node_tip(*broken), "Broken\n" + ansi(c.failure));
    form.feed_tree().select(broken);
    ASSERT_TRUE(gui_test::wait_for([&] { return form.status_panel(2) == ansi(c.failure); }))
        << form.status_panel(2);

    // The options dialog, looked at and left with Escape.
    bool options_seen = false;
    gui_test::when_modal_shows(&form, [&](QWidget& dialog) {
        options_seen = true;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.options_title));
        auto* pages = dialog.findChild<QTabWidget*>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->tabText(0), QString::fromUtf8(c.first_page));
        auto* language = dialog.findChild<QComboBox*>("LanguageBox");
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(language->count(), 3);
        if (auto* options = qobject_cast<QDialog*>(&dialog))
            options->reject();
    });
    form.findChild<QAction*>("ShowOptionsAction")->trigger();
    EXPECT_TRUE(options_seen);

    // Deleting asks first; not answered, the feed stays.
    QString question;
    gui_test::when_modal_shows(&form, [&](QWidget& box) {
        if (auto* message = qobject_cast<QMessageBox*>(&box))
            question = message->text();
        if (auto* dialog = qobject_cast<QDialog*>(&box))
            dialog->reject();
    });
    form.findChild<QAction*>("DeleteFeedAction")->trigger();
    EXPECT_TRUE(question.startsWith(QString::fromUtf8(c.delete_question)))
        << question.toStdString();
    EXPECT_EQ(form.feed_tree().top_count(), 1u);
    form.close_with_alt_held();
}

INSTANTIATE_TEST_SUITE_P(Languages, InterfaceLanguageTest, ::testing::ValuesIn(languages),
                         [](const auto& info) { return std::string(info.param.name); });

// "Язык интерфейса" chosen in the options is kept, and the next start takes it whatever the
// desktop says.
TEST_P(InterfaceLanguageTest, TheLanguageChosenInTheOptionsHoldsFromTheNextStart) {
    session program(find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    QApplication::processEvents();
    gui_test::when_modal_shows(&form, [&](QWidget& dialog) {
        auto* language = dialog.findChild<QComboBox*>("LanguageBox");
        ASSERT_NE(language, nullptr);
        language->setCurrentIndex(language->findData(QString("en")));
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (button->text() == "Ok")
                button->click();
    });
    form.findChild<QAction*>("ShowOptionsAction")->trigger();
    EXPECT_EQ(program.values().windows_language, "en");
    test_support::scoped_env desktop("LANG", "ru_RU.UTF-8");
    test_support::scoped_env first("LANGUAGE", nullptr);
    test_support::scoped_env all("LC_ALL", nullptr);
    EXPECT_EQ(program_language(program.core.program_dir), "en");
    form.close_with_alt_held();
}

// Every widget of `window` that shows a text is at least as wide as the text wants; a fixed
// width ("..." beside a path) is the window's own choice.
void expect_room_for_every_text(QWidget& window) {
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty() && !label->wordWrap()) {
            EXPECT_GE(label->width(), label->minimumSizeHint().width())
                << label->text().toStdString();
        }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty() &&
            button->minimumWidth() != button->maximumWidth()) {
            EXPECT_GE(button->width(), button->minimumSizeHint().width())
                << button->text().toStdString();
        }
}

// The English catalogue with every translation replaced by its Russian source twice over.
std::string doubled_catalogue(const fs::path& dir) {
    fs::create_directories(dir);
    std::ifstream in(fs::path(ORVIK_SOURCE_DIR) / "translations" / "orvik_en.ts");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex message("<source>([^<]*)</source>(\\s*<comment>[^<]*</comment>)?"
                                    "\\s*<translation>[\\s\\S]*?</translation>");
    std::string doubled;
    std::sregex_iterator it(text.begin(), text.end(), message), end;
    std::size_t at = 0;
    for (; it != end; ++it) {
        doubled += text.substr(at, it->position() - at);
        const std::string source = (*it)[1];
        const bool version = source == "version";
        doubled += "<source>" + source + "</source>" + (*it)[2].str() + "<translation>" +
                   (version ? std::string(program_version) : source + " " + source) +
                   "</translation>";
        at = it->position() + it->length();
    }
    doubled += text.substr(at);
    std::ofstream(dir / "orvik_en.ts") << doubled;
    const std::string command = std::string(ORVIK_LRELEASE_PATH) + " -silent " +
                                (dir / "orvik_en.ts").string() + " -qm " +
                                (dir / "orvik_en.qm").string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    return dir.string() + "/";
}

class PseudoTranslationTest : public ::testing::Test {
protected:
    void TearDown() override { uninstall_catalogue(); }
    test_support::temp_dir home;
    test_support::scoped_env program_home{"ORVIK_HOME", home.path().c_str()};
};

// Both ways round: a right-to-left language lays the same controls out mirrored.
TEST_F(PseudoTranslationTest, TextsTwiceAsLongStillFitTheirControlsEitherWayRound) {
    const std::string dir = doubled_catalogue(home.path() / "pseudo");
    ASSERT_EQ(
        install_catalogue("en", {dir}, program_version, QCoreApplication::instance()).language,
        "en");
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        QApplication::setLayoutDirection(direction);
        session program(find_program_dir());
        TMainForm form(program, {});
        form.resize(1280, 800);
        form.show();
        QApplication::processEvents();
        EXPECT_TRUE(form.findChild<QAction*>("NewFeedAction")
                        ->text()
                        .startsWith(QString::fromUtf8("Новый канал Новый канал")));
        expect_room_for_every_text(form);
        bool dialog_seen = false;
        gui_test::when_modal_shows(&form, [&](QWidget& dialog) {
            dialog_seen = true;
            EXPECT_EQ(dialog.layoutDirection(), direction);
            auto* pages = dialog.findChild<QTabWidget*>();
            ASSERT_NE(pages, nullptr);
            for (int i = 0; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                QApplication::processEvents();
                SCOPED_TRACE(pages->tabText(i).toStdString());
                expect_room_for_every_text(dialog);
            }
            if (auto* options = qobject_cast<QDialog*>(&dialog))
                options->reject();
        });
        form.findChild<QAction*>("ShowOptionsAction")->trigger();
        EXPECT_TRUE(dialog_seen);
        form.close_with_alt_held();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
