// The help's table of keys kept in step with the main window's actions, the help pages
// beside the built program, the menus of the help and diagnostic commands, and the about
// box with real widgets.

#include "app/about_form.h"
#include "app/main_form.h"
#include "content/ansi.h"
#include "content/file_names.h"
#include "core/version.h"
#include "gui_waits.h"
#include "platform/qt/catalogue/qt_catalogue.h"
#include "platform/qt/qt_web_view.h"
#include "platform_fakes.h"
#include "session/session.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace orvik;

namespace {

using key_row = std::pair<QString, QString>; // keys in portable text, command caption

// A caption as the help names the command: no accelerator mark, no trailing dots.
QString command_name(QString caption) {
    // "&Справка" becomes "Справка". Every ampersand goes, also a doubled one that would show as a
    // character.
    caption.remove('&');
    caption = caption.trimmed();
    // An ellipsis is written as three separate dots, so the loop goes on until none is left at the
    // end.
    while (caption.endsWith('.'))
        caption.chop(1);
    return caption;
}

// Tags are cut out first, then runs of spaces and line breaks shrink to one space:
// "<b>Ctrl</b>+F1" gives "Ctrl+F1". Character references such as &amp; are not decoded.
QString plain_text(QString html) {
    html.remove(QRegularExpression("<[^>]*>"));
    return html.simplified();
}

// The keys of a cell as the help writes them ("Ctrl+Page Down", "Ctrl++ на цифровой
// клавиатуре", `keypad` being the page's words for the keypad) in Qt's portable form.
QString portable_keys(QString cell, const QString& keypad) {
    const bool on_keypad = cell.endsWith(keypad);
    if (on_keypad)
        cell.chop(keypad.size());
    cell.replace("Page Down", "PgDown").replace("Page Up", "PgUp");
    const QKeySequence keys = QKeySequence::fromString(cell, QKeySequence::PortableText);
    if (keys.isEmpty())
        return "unreadable: " + cell;
    if (!on_keypad)
        return keys.toString(QKeySequence::PortableText);
    const QKeyCombination combination = keys[0];
    return QKeySequence(QKeyCombination(combination.keyboardModifiers() | Qt::KeypadModifier,
                                        combination.key()))
        .toString(QKeySequence::PortableText);
}

std::multiset<key_row> help_key_table(const QString& path, const QString& keypad) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString page = QString::fromUtf8(file.readAll());
    const auto start = page.indexOf("<table id=\"shortcuts\">");
    const auto end = page.indexOf("</table>", start);
    EXPECT_GE(start, 0) << "no table of keys";
    const QString table = page.mid(start, end - start);
    std::multiset<key_row> rows;
    static const QRegularExpression row("<tr><td>(.*?)</td><td>(.*?)</td>");
    for (auto match = row.globalMatch(table); match.hasNext();) {
        const auto found = match.next();
        rows.insert(
            {portable_keys(plain_text(found.captured(1)), keypad), plain_text(found.captured(2))});
    }
    return rows;
}

std::string listed(const std::multiset<key_row>& rows) {
    std::string text;
    for (const auto& [keys, name] : rows)
        text += "  " + keys.toStdString() + "  " + name.toStdString() + "\n";
    return text;
}

// A separator becomes "-", so a comparison with a list of names also checks where the separators
// stand. Other entries are known by object name, which does not change with the caption.
std::vector<QString> entry_names(const QMenu& menu) {
    std::vector<QString> names;
    for (const QAction* entry : menu.actions())
        names.push_back(entry->isSeparator() ? "-" : entry->objectName());
    return names;
}

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("ORVIK_HOME", home.path().c_str(), 1); }
    void TearDown() override {
        uninstall_catalogue();
        ::unsetenv("ORVIK_HOME");
    }

    test_support::temp_dir home;
};

TEST_F(HelpTest, TheTableOfKeysNamesEveryShortcutOfTheWindowAndNoOther) {
    struct case_t {
        const char* language;
        const char* page;
        const char* keypad; // how the page says a key is the keypad's
    };
    const case_t cases[] = {
        {"ru", ORVIK_SOURCE_DIR "/resources/help/shortcuts.html", " на цифровой клавиатуре"},
        {"en", ORVIK_SOURCE_DIR "/resources/help/en/shortcuts.html", " on the keypad"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.language);
        const catalogue_outcome outcome = install_catalogue(
            c.language, catalogue_dirs(), program_version, QCoreApplication::instance());
        ASSERT_EQ(outcome.language, c.language) << outcome.problem;
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {});
        // The command table's keys, each as the window's action took them, with the caption
        // the window shows in this language.
        std::multiset<key_row> actions;
        for (const orvik::command& row : form.space().commands()) {
            if (row.keys.empty())
                continue;
            const QKeySequence keys = QKeySequence::fromString(QString::fromStdString(row.keys),
                                                               QKeySequence::PortableText);
            EXPECT_FALSE(keys.isEmpty()) << row.name << ": " << row.keys;
            const QAction* action = form.action(QString::fromStdString(row.name));
            ASSERT_NE(action, nullptr) << row.name;
            EXPECT_EQ(action->shortcut(), keys) << row.name;
            actions.insert(
                {keys.toString(QKeySequence::PortableText), command_name(action->text())});
        }
        ASSERT_FALSE(actions.empty());
        for (const QAction* action : form.actions()) {
            if (!action->shortcut().isEmpty()) {
                EXPECT_NE(form.space().find(action->objectName().toStdString()), nullptr)
                    << "a key outside the table: " << action->objectName().toStdString();
            }
        }
        const auto help = help_key_table(c.page, QString::fromUtf8(c.keypad));

        std::multiset<key_row> missing, unknown;
        std::set_difference(actions.begin(), actions.end(), help.begin(), help.end(),
                            std::inserter(missing, missing.end()));
        std::set_difference(help.begin(), help.end(), actions.begin(), actions.end(),
                            std::inserter(unknown, unknown.end()));
        EXPECT_TRUE(missing.empty()) << "actions the help does not list:\n" << listed(missing);
        EXPECT_TRUE(unknown.empty()) << "rows of the help no action has:\n" << listed(unknown);
        uninstall_catalogue();
    }
}

TEST_F(HelpTest, ThePagesLieBesideTheBuiltProgramAndLinkOnlyToEachOther) {
    const std::filesystem::path program_help =
        std::filesystem::path(ORVIK_PROGRAM_PATH).parent_path() / "help";
    const std::filesystem::path sources = ORVIK_SOURCE_DIR "/resources/help";
    // The capture stops at the quote or at "#", so "page.html#part" is checked as "page.html".
    static const QRegularExpression link("(?:href|src)=\"([^\"#]*)");
    // The loop goes through the sources, so a file that lies only beside the program is not
    // noticed. Pictures and styles are compared byte by byte like the pages.
    for (const auto& entry : std::filesystem::directory_iterator(sources)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(test_support::read_bytes((program_help / name).string()),
                  test_support::read_bytes(entry.path().string()))
            << name << " is not beside the program as it is in the sources";
        if (entry.path().extension() != ".html")
            continue;
        const QString page = QString::fromUtf8(test_support::read_bytes(entry.path().string()));
        EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">")) << name;
        for (auto match = link.globalMatch(page); match.hasNext();) {
            const std::string target = match.next().captured(1).toStdString();
            // The target is taken as a file name inside the help directory. A web address names no
            // such file, so a link to the outside fails here.
            EXPECT_TRUE(std::filesystem::is_regular_file(sources / target))
                << name << " links to " << target;
        }
    }
}

TEST_F(HelpTest, TheCommandsStandInTheirMenus) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    const auto* help = form.findChild<QMenu*>("HelpMenu");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title(), QString::fromUtf8("&Справка"));
    EXPECT_EQ(entry_names(*help), (std::vector<QString>{"ShowHelpAction", "-", "ShowAboutAction"}));
    EXPECT_EQ(help->defaultAction(), form.action("ShowHelpAction"));
    EXPECT_EQ(form.menuBar()->actions().back(), help->menuAction()) << "the last menu";

    EXPECT_EQ(entry_names(*form.findChild<QMenu*>("ImportExportMenu")),
              (std::vector<QString>{"ExportOPMLAction", "ExportOPML_UTF8Action", "ExportHTMLAction",
                                    "-", "ImportFeedAction"}));
    EXPECT_EQ(entry_names(*form.findChild<QMenu*>("TreeImportExportMenu")),
              (std::vector<QString>{"ImportFeedAction", "ExportOPMLAction", "ExportHTMLAction"}));
    const std::pair<const char*, const char*> export_captions[] = {
        {"ExportOPMLAction", "Экспортировать каналы (в OPML)"},
        {"ExportOPML_UTF8Action", "Экспортировать каналы (в OPML) UTF-8"},
        {"ExportHTMLAction", "Экспортировать каналы (в HTML)"},
    };
    for (const auto& [name, caption] : export_captions)
        EXPECT_EQ(form.action(name)->text(), QString::fromUtf8(caption)) << name;
    const QMenu* debug = nullptr;
    for (const QMenu* menu : form.findChildren<QMenu*>())
        if (menu->title() == QString::fromUtf8("Отладка"))
            debug = menu;
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(entry_names(*debug),
              (std::vector<QString>{"N147", "RSS5", "N145", "-", "ReReadRSSFileAction",
                                    "ShowFeedSourceAction", "-", "N156", "-", "N161", "N160"}));
}

TEST_F(HelpTest, TheAboutBoxNamesTheProgramAndLinksToItsOwnHelp) {
    // The fake desktop keeps what it was asked to open, so the click on the link can be checked
    // without starting a browser.
    test_support::fake_desktop desktop;
    QWidget owner;
    TAboutForm about(desktop, "/opt/orvik/help/index.html", &owner);
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("О программе"));
    const std::pair<const char*, const char*> lines[] = {
        {"ProductName", "Orvik RSS Aggregator"},
        {"Comments", "программа чтения новостей"},
        {"Copyright", "распространяется свободно"},
        {"WebLabel", "Справка по программе"},
    };
    // The version the package and orvik-tool --version carry.
    EXPECT_EQ(about.findChild<QLabel*>("Version")->text(),
              QString::fromUtf8("версия ") + QString::fromLatin1(orvik::program_version));
    for (const auto& [name, caption] : lines) {
        const auto* label = about.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(caption)) << name;
    }
    EXPECT_TRUE(about.findChild<QLabel*>("ProductName")->font().bold());
    EXPECT_TRUE(
        about.findChild<QLabel*>("Maker")->text().contains("Orvik RSS Aggregator developers"));
    // All labels of the box are searched, so one added later is covered as well.
    for (const QLabel* label : about.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains('@') || label->text().contains("mailto"))
            << "no e-mail address until the project has one";

    QLabel* web = about.web_link();
    EXPECT_EQ(web->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(web->font().underline());
    EXPECT_EQ(web->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // show() returns at once, unlike exec(), so the test can go on to click. The box must be
    // visible here for the later checks that it closed to mean something.
    about.show();
    QTest::mouseClick(web, Qt::LeftButton);
    // Comparing the whole list also proves that one click opened the page just once.
    EXPECT_EQ(desktop.opened, std::vector<std::string>{"/opt/orvik/help/index.html"});

    EXPECT_TRUE(about.ok_button()->isDefault());
    QTest::mouseClick(about.ok_button(), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
    // The accepted box is hidden, not destroyed, so it can be shown again to try the second way
    // out, the Escape key.
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(HelpTest, CtrlF1ShowsTheAboutBoxModallyWithTheProgramsHelpPage) {
    // The page is put in place before the session and the form are made.
    std::filesystem::create_directories(home.path() / "help");
    test_support::write_bytes(home.file("help/index.html"), "<html></html>");
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    bool shown = false;
    // The trigger below does not return while the modal box is open, so the checks are queued
    // beforehand and run inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        // Set only when the box was found; without it the test could pass though the checks never
        // ran.
        shown = true;
        // The two parts are joined without a separator, so program_dir has to end with one.
        EXPECT_EQ(about->help_address(), program.core.program_dir + "help/index.html");
        // Closing the box ends its event loop and lets trigger() return.
        about->ok_button()->click();
    });
    form.action("ShowAboutAction")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.action("ShowAboutAction")->shortcut(), QKeySequence("Ctrl+F1"));
}

TEST_F(HelpTest, HelpPagesAndTheFeedListPageWorkInTheRealView) {
    // Without the recursive option this copies the files directly inside the directory and leaves
    // out subdirectories.
    std::filesystem::copy(ORVIK_SOURCE_DIR "/resources/help", home.path() / "help");
    const std::string address = "http://example.org/tech.rss";
    test_support::write_bytes(home.file("feeds.opml"),
                              "<opml version=\"1.0\"><body><outline title=\"News\">"
                              "<outline title=\"Tech\" xmlUrl=\"" +
                                  address + "\"/></outline></body></opml>");
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    form.resize(900, 600);
    form.show();
    // The cast to a reference throws if the view is not the Qt one. A page that has no body yet
    // gives an empty text, so the function can be called again and again while the page loads.
    const auto text_of = [](platform::web_view* view) {
        return gui_test::evaluate(*dynamic_cast<platform::qt::qt_web_view*>(view),
                                  "document.body ? document.body.innerText : ''")
            .toString();
    };

    // F1: the index in a tab of its own, whose links lead to the other pages.
    form.action("ShowHelpAction")->trigger();
    // Tabs count from 0: the main view is 0 and the help is 1. The assertion guards the uses of
    // tab 1 that follow.
    ASSERT_EQ(form.tab_count(), 2u);
    EXPECT_EQ(form.active_tab(), 1u);
    EXPECT_EQ(form.tab_caption(1), orvik::ansi("Справка"));
    // Loading goes on in the event loop after the command returns, so the text is polled until it
    // appears or the time limit passes.
    ASSERT_TRUE(gui_test::wait_for(
        [&] { return text_of(form.tab_view(1)).contains(QString::fromUtf8("С чего начать")); }));
    // The href property is the full resolved address, so the link is matched by its end. If no
    // link matches, the script fails and the wait below runs out.
    gui_test::evaluate(*dynamic_cast<platform::qt::qt_web_view*>(form.tab_view(1)),
                       "Array.from(document.links).find(function(l){"
                       "return l.href.endsWith('shortcuts.html');}).click()");
    EXPECT_TRUE(gui_test::wait_for([&] {
        return text_of(form.tab_view(1)).contains(QString::fromUtf8("Обновить по расписанию"));
    }));

    // Ctrl+Alt+T: the feed list page in the main view; its link opens the feed's page.
    test_support::write_bytes(program.paths().pages_dir() + orvik::page_file_name(address),
                              "<html><body>the tech page</body></html>");
    form.set_active_tab(0);
    form.action("TestAction")->trigger();
    ASSERT_TRUE(gui_test::wait_for([&] { return text_of(form.main_view()).contains("Tech"); }));
    EXPECT_TRUE(text_of(form.main_view()).contains("News"));
    // The comparison heeds case: the list page has "Tech" but not "the tech page", so the text
    // awaited next can come only from the stored page. That page was saved under the name made
    // from the feed's address, so the link has to lead to the same name.
    gui_test::evaluate(*form.main_view(), "document.links[0].click()");
    EXPECT_TRUE(
        gui_test::wait_for([&] { return text_of(form.main_view()).contains("the tech page"); }));
    form.close_with_alt_held();
}

} // namespace
