// The options dialog with real widgets: its pages, the enabling rules, the choosers and
// "Ok" that stays open on a bad field; the sync page's "Проверить" against a real Tiny Tiny
// RSS server (tests/support/ttrss); and the whole road through the real program, where what
// the dialog changes shows in the window, the pool and settings.xml at once and after a
// restart.

#include "app/main_form.h"
#include "app/options_form.h"
#include "content/ansi.h"
#include "core/settings.h"
#include "gui_waits.h"
#include "net/thread_pool.h"
#include "platform_fakes.h"
#include "session/session.h"
#include "sync/ttrss_client.h"
#include "test_support.h"
#include "ttrss_test_server.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvik;

namespace {

// Turns the UTF-8 literals of this source into the QString that widgets hold, so that Russian
// captions compare correctly.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Finds a button by what the user reads on it, or gives null if no caption matches. Other tests
// click the result without checking, so a changed caption must be changed here too.
QPushButton* button(QWidget& dialog, const char* caption) {
    for (auto* candidate : dialog.findChildren<QPushButton*>())
        if (candidate->text() == text(caption))
            return candidate;
    return nullptr;
}

// The captions come back as the list stores them, so expected Russian texts have to go through
// ansi() first.
std::vector<std::string> column_captions(platform::list_view& list) {
    std::vector<std::string> captions;
    for (size_t i = 0; i < list.column_count(); ++i)
        captions.push_back(list.column(i).caption);
    return captions;
}

TEST(OptionsForm, HasFourPagesAndItsBoxesEnableWhatBelongsToThem) {
    // The form is given a pointer to the desktop, so the desktop is declared first and outlives
    // it.
    test_support::fake_desktop desktop;
    TOptionsForm form("/css/", "/templates/", &desktop);
    ASSERT_EQ(form.PageControl1->count(), 4);
    EXPECT_EQ(form.PageControl1->tabText(0), text("Оформление"));
    EXPECT_EQ(form.PageControl1->tabText(1), text("Сеть"));
    EXPECT_EQ(form.PageControl1->tabText(2), text("Дополнительно"));
    EXPECT_EQ(form.PageControl1->tabText(3), text("Синхронизация"));
    EXPECT_NE(button(form, "Ok"), nullptr);
    EXPECT_NE(button(form, "Отмена"), nullptr);
    // Ties the visible caption to the member, since later tests press this button through
    // Button10.
    EXPECT_EQ(button(form, "Проверить"), form.Button10);
    EXPECT_EQ(form.Edit7->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.Edit13->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.Edit16->echoMode(), QLineEdit::Password);

    // Each box is paired with the controls it enables. A control added under a box belongs in this
    // table too.
    const std::pair<QCheckBox*, std::vector<QWidget*>> rules[] = {
        {form.CheckBox1, {form.Edit1, form.Edit2, form.Edit6, form.Edit7}},
        {form.CheckBox2, {form.Edit3, form.Button3}},
        {form.CheckBox5, {form.Edit8, form.Button6, form.CheckBox7}},
        {form.CheckBox3, {form.Edit4, form.Button4}},
        {form.CheckBox4, {form.Edit5, form.Button5}},
        {form.CheckBox6, {form.Edit9, form.Button7}},
        {form.CheckBox21, {form.Edit14, form.Edit15, form.Edit16, form.Button10}},
    };
    // Three states are checked: disabled at the start, enabled once the box is ticked, and
    // disabled again after it is cleared.
    for (const auto& [box, controls] : rules) {
        for (QWidget* control : controls)
            EXPECT_FALSE(control->isEnabled()) << box->text().toStdString();
        box->setChecked(true);
        for (QWidget* control : controls)
            EXPECT_TRUE(control->isEnabled()) << box->text().toStdString();
        box->setChecked(false);
        for (QWidget* control : controls)
            EXPECT_FALSE(control->isEnabled()) << box->text().toStdString();
    }

    // Filling runs the rules too.
    option_values fields;
    // Three boxes are turned on through the values, not by clicks. Edit8 belongs to a box left
    // off, so it must stay disabled.
    fields.proxy_enabled = true;
    fields.own_feed_list = true;
    fields.sync_enabled = true;
    form.show_fields(fields);
    EXPECT_TRUE(form.Edit1->isEnabled());
    EXPECT_TRUE(form.Edit9->isEnabled());
    EXPECT_TRUE(form.Button10->isEnabled());
    EXPECT_FALSE(form.Edit8->isEnabled());
}

// The warning comes and goes as the address is typed, before anything is sent.
TEST(OptionsForm, PlainHttpToAnotherMachineWarnsThatThePasswordTravelsInClear) {
    test_support::fake_desktop desktop;
    TOptionsForm form("/css/", "/templates/", &desktop);
    // The scheme is compared without regard to case. Addresses of this same machine and an empty
    // field give no warning.
    const std::pair<const char*, bool> cases[] = {
        {"http://reader.example/tt-rss/", true},
        {"HTTP://reader.example", true},
        {"https://reader.example/tt-rss/", false},
        {"reader.example/tt-rss/", false}, // https is meant
        {"http://127.0.0.1:8080/tt-rss/", false},
        {"http://localhost/tt-rss/", false},
        {"", false},
    };
    for (const auto& [address, warned] : cases) {
        // Setting the text is enough to update the label; no button is pressed.
        form.Edit14->setText(address);
        EXPECT_EQ(form.Label2->text().contains(text("незашифрованным")), warned) << address;
    }
    option_values fields;
    fields.sync_server = "http://reader.example/";
    form.show_fields(fields);
    EXPECT_FALSE(form.Label2->text().isEmpty()) << "filling the page warns too";
}

TEST(OptionsForm, ChoosersFillTheirFieldsAndOneOkTakesAChosenTemplate) {
    test_support::fake_desktop desktop;
    TOptionsForm form("/css/", "/templates/", &desktop);
    option_values fields;
    // Set before run(), which blocks until the dialog closes; the handler works on the form from
    // inside that call.
    gui_test::when_modal_shows(&form, [&](QWidget&) {
        form.CheckBox5->setChecked(true);
        // The fake desktop hands this out when the form asks for a file, so it has to be set
        // before the button is clicked.
        desktop.dialog_answers = {std::string("/templates/dark.xml")};
        form.Button6->click();
        EXPECT_EQ(form.Edit8->text(), "/templates/dark.xml");
        button(form, "Ok")->click();
        EXPECT_FALSE(form.isVisible()) << "one Ok must close the dialog";
    });
    // An empty string from the check means that the values are accepted. run() then returns true
    // and the typed values are found in fields.
    ASSERT_TRUE(form.run(fields, [](const option_values&) { return std::string(); }));
    EXPECT_EQ(fields.templates_file, "/templates/dark.xml");
    // The pages take the template at once: there is nothing to tell the user about.
    EXPECT_TRUE(desktop.messages.empty());

    // The dialog is closed by now, but its widgets still work, so the other choosers are tried
    // directly.
    form.CheckBox2->setChecked(true);
    desktop.dialog_answers = {std::string("/css/plain.css")};
    form.Button3->click();
    EXPECT_EQ(form.Edit3->text(), "/css/plain.css");
    EXPECT_TRUE(desktop.messages.empty());

    form.CheckBox3->setChecked(true);
    desktop.dialog_answers = {std::string("/data/rss")};
    form.Button4->click();
    // The chosen folder came without a trailing slash and the form adds one: "/data/rss" becomes
    // "/data/rss/".
    EXPECT_EQ(form.Edit4->text(), "/data/rss/");
    EXPECT_EQ(desktop.dialog_captions.back(), ansi("Выберите папку:"));

    desktop.dialog_answers = {std::nullopt}; // cancelled: the field stays
    form.Button4->click();
    EXPECT_EQ(form.Edit4->text(), "/data/rss/");
}

TEST(OptionsForm, OkStaysOpenWhileAFieldIsWrong) {
    test_support::fake_desktop desktop;
    TOptionsForm form("/css/", "/templates/", &desktop);
    option_values fields;
    // Counts how often the values were checked: once for each press of Ok.
    int checks = 0;
    gui_test::when_modal_shows(&form, [&](QWidget&) {
        // "zero" makes the check return a text, which is shown as one message and keeps the dialog
        // open. The second Ok, with "4", gets an empty string and closes it.
        form.Edit10->setText("zero");
        button(form, "Ok")->click();
        EXPECT_TRUE(form.isVisible());
        form.Edit10->setText("4");
        button(form, "Ok")->click();
    });
    const bool confirmed = form.run(fields, [&](const option_values& typed) {
        ++checks;
        return typed.threads == "4" ? std::string() : std::string("bad threads");
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(fields.threads, "4");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, "bad threads");
}

// "Проверить" against a real Tiny Tiny RSS server, started once for these cases.
class OptionsCheckOnServer : public ::testing::Test {
protected:
    using test_server = test_support::ttrss_test_server;
    // References, not copies: they are bound before start() runs and still show whatever the
    // server support puts into the originals later.
    static inline const std::filesystem::path& dir = test_server::dir;
    static inline const std::string& address = test_server::address;
    static inline const std::string& feeds_host = test_server::feeds_host;

    // The server is started once for the whole suite, because all its cases share it, and is
    // brought back to a known state before each case.
    static void SetUpTestSuite() { test_server::start(); }
    static void TearDownTestSuite() { test_server::stop(); }
    void SetUp() override { test_server::reset_or_skip(); }

    // A feed subscribed on the server, so that the number found is not just 0.
    void subscribe_one_feed() {
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the server is asked to subscribe to it.
        std::ofstream(dir / "feeds" / "one.xml")
            << "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>One</title>"
               "<item><title>First</title><link>http://"
            << feeds_host << "/one/1</link></item></channel></rss>";
        sync::ttrss_client client(address);
        client.login("admin", "password");
        ASSERT_EQ(client.subscribe("http://" + feeds_host + "/one.xml", 0), 1);
    }

    // Presses "Проверить" on the sync page and waits for its answer.
    static QString check(TOptionsForm& form, const std::string& server, const char* user,
                         const char* password) {
        // Filled through show_fields() so that the box is on and the enabling rule has run;
        // otherwise Button10 would be disabled and the click would do nothing.
        option_values fields;
        fields.sync_enabled = true;
        fields.sync_server = server;
        fields.sync_user = user;
        fields.sync_password = password;
        form.show_fields(fields);
        form.Button10->click();
        // The click returns while the check is still going on, and the disabled button marks that
        // time.
        EXPECT_FALSE(form.Button10->isEnabled()) << "one check at a time";
        // The button coming back is the sign that the answer is in the label. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(gui_test::wait_for([&] { return form.Button10->isEnabled(); }, 20000));
        return form.Label3->text();
    }
};

TEST_F(OptionsCheckOnServer, SaysTheApiLevelAndFeedsOrWhyNot) {
    subscribe_one_feed();
    test_support::fake_desktop desktop;
    TOptionsForm form("/css/", "/templates/", &desktop);
    form.PageControl1->setCurrentIndex(3);
    form.show();

    const QString found = check(form, address, "admin", "password");
    EXPECT_TRUE(found.contains(text("уровень API"))) << found.toStdString();
    // The full stop belongs to the text sought, so that 10 or 12 feeds would not pass for the one
    // subscribed above.
    EXPECT_TRUE(found.contains(text("каналов на сервере: 1."))) << found.toStdString();
    // A level of 0 would mean that the answer was shown without a real level from the server.
    EXPECT_FALSE(found.contains(text("уровень API 0"))) << found.toStdString();

    // The address as users type it: without the trailing "/", or the API's own.
    for (const std::string& typed : {address.substr(0, address.size() - 1), address + "api/"})
        EXPECT_TRUE(check(form, typed, "admin", "password").contains(text("уровень API"))) << typed;

    // The same page is used again after successful checks, so the refusal must replace the old
    // answer.
    const QString refused = check(form, address, "admin", "wrong");
    EXPECT_EQ(refused, text("Неверное имя пользователя или пароль."));
    EXPECT_TRUE(desktop.messages.empty()) << "the answer shows on the page, not in a box";
}

class OptionsEndToEnd : public ::testing::Test {
protected:
    // Must stand before program_home, whose initializer takes the path from it. In the reverse
    // order of destruction the variable is dealt with first and the directory afterwards.
    test_support::temp_dir home;
    test_support::scoped_env program_home{"ORVIK_HOME", home.path().c_str()};

    void SetUp() override {
        // A list with one feed whose address is on this machine's port 9, where no server is
        // expected, so the tests depend on no outside host.
        test_support::write_bytes(home.file("feeds.opml"),
                                  "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>"
                                  "<outline text=\"One\" type=\"rss\" "
                                  "xmlUrl=\"http://127.0.0.1:9/one\"/></body></opml>");
        std::filesystem::create_directories(home.file("css"));
        test_support::write_bytes(home.file("css/mine.css"), "body { margin: 3px; }\n");
    }
    // Opens the dialog with Ctrl+O's command and lets `work` use it.
    static void with_dialog(TMainForm& form, std::function<void(TOptionsForm&)> work) {
        // The handler keeps its own copy of `work` and runs inside trigger(). `work` has to close
        // the dialog, or trigger() does not return. The cast to a reference throws if some other
        // dialog appears.
        gui_test::when_modal_shows(
            &form, [work](QWidget& dialog) { work(dynamic_cast<TOptionsForm&>(dialog)); });
        form.action("ShowOptionsAction")->trigger();
    }
};

TEST_F(OptionsEndToEnd, ThreadsColumnsAndStyleChangeAtOnceAndAfterARestart) {
    const auto author = ansi("Автор");
    {
        // The first run is enclosed in a block so that its form and session are gone before a
        // second session opens the same directory.
        session program(home.path().string());
        TMainForm form(program, {});
        form.show();
        EXPECT_EQ(form.action("ShowOptionsAction")->shortcut(), QKeySequence("Ctrl+O"));
        with_dialog(form, [](TOptionsForm& dialog) {
            EXPECT_EQ(dialog.PageControl1->currentIndex(), 0);
            dialog.CheckBox2->setChecked(true);
            // A relative path: the test expects it to be found from the program's directory, where
            // the fixture has put css/mine.css.
            dialog.Edit3->setText("css/mine.css");
            dialog.Edit10->setText("5");
            dialog.CheckBox13->setChecked(true);
            button(dialog, "Ok")->click();
        });
        // The author column comes between the other two, not at the end. Without this box there
        // are two columns, as the test of Cancel shows.
        EXPECT_EQ(column_captions(form.news_list()),
                  (std::vector<std::string>{ansi("Заголовок"), author, ansi("Дата")}));
        // Asks the running pool for its number of workers, so a value that was merely stored would
        // not pass.
        EXPECT_EQ(proxy_lock_ptr<thread_pool>(program.pool.pool_ref())->worker_count(), 5);
        // Read while the program is still open, which shows that Ok writes the settings without
        // waiting for the exit.
        const std::string saved = test_support::read_bytes(home.file("settings.xml"));
        EXPECT_NE(saved.find("threads=\"5\""), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(program.paths().pages_dir() + "style.css"));
        EXPECT_EQ(program.core.page_style, "body { margin: 3px; }\n");
        form.close_with_alt_held();
    }
    // The second run changes nothing and does not even show the window: columns, pool and style
    // must come from the saved settings.
    session program(home.path().string());
    TMainForm form(program, {});
    EXPECT_EQ(column_captions(form.news_list()),
              (std::vector<std::string>{ansi("Заголовок"), author, ansi("Дата")}));
    EXPECT_EQ(proxy_lock_ptr<thread_pool>(program.pool.pool_ref())->worker_count(), 5);
    EXPECT_TRUE(program.values().styles_enabled);
    EXPECT_EQ(program.core.page_style, "body { margin: 3px; }\n");
    form.close_with_alt_held();
}

TEST_F(OptionsEndToEnd, TheNoticeOfNewItemsTurnsOffForGood) {
    {
        session program(home.path().string());
        TMainForm form(program, {});
        form.show();
        with_dialog(form, [](TOptionsForm& dialog) {
            EXPECT_TRUE(dialog.CheckBox20->isChecked()) << "on by default";
            dialog.CheckBox20->setChecked(false);
            button(dialog, "Ok")->click();
        });
        EXPECT_FALSE(program.values().notifications_enabled);
        form.close_with_alt_held();
    }
    // The text is matched exactly, so a change in how the settings are written shows up here.
    EXPECT_NE(test_support::read_bytes(home.file("settings.xml"))
                  .find("<notifications enabled=\"false\" />"),
              std::string::npos);
    session program(home.path().string());
    TMainForm form(program, {});
    form.show();
    // The dialog itself must show the saved choice. Ok is pressed again so that the dialog closes.
    with_dialog(form, [](TOptionsForm& dialog) {
        EXPECT_FALSE(dialog.CheckBox20->isChecked());
        button(dialog, "Ok")->click();
    });
    form.close_with_alt_held();
}

// What "Проверить" says without a Tiny Tiny RSS server: a field missing, nobody answering.
TEST(OptionsForm, TheCheckSaysWhyBeforeAndWithoutAServer) {
    test_support::fake_desktop desktop;
    TOptionsForm form("/css/", "/templates/", &desktop);
    // Shorter than the 10 seconds waited for below, so a connection that hangs is given up before
    // the test loses patience.
    form.check_timeout_ms = 3000;
    form.Edit15->setText("reader");
    // Called directly, because the box that enables Button10 is off in a new form and a click on
    // it would have no effect.
    form.check_account();
    EXPECT_TRUE(form.Label3->text().contains(text("адрес сервера"))) << "at once, nothing sent";

    form.Edit14->setText("http://127.0.0.1:9/tt-rss/"); // the discard port: nobody listens
    form.check_account();
    // The dots stand in the label while the check is running, so their absence means that an
    // answer has come.
    ASSERT_TRUE(gui_test::wait_for([&] { return !form.Label3->text().contains("..."); }, 10000));
    const QString said = form.Label3->text();
    EXPECT_FALSE(said.isEmpty());
    EXPECT_FALSE(said.contains(text("уровень API"))) << said.toStdString();
    // Russian words, not the transfer library's English.
    EXPECT_TRUE(said.contains(QRegularExpression("[А-Яа-я]{3}"))) << said.toStdString();
}

TEST_F(OptionsEndToEnd, TheSyncAccountIsKeptWithItsPasswordEncrypted) {
    const char* server = "https://reader.example/tt-rss/";
    {
        session program(home.path().string());
        TMainForm form(program, {});
        form.show();
        with_dialog(form, [server](TOptionsForm& dialog) {
            dialog.PageControl1->setCurrentIndex(3);
            dialog.CheckBox21->setChecked(true);
            dialog.Edit14->setText(server);
            // A Russian name, so that the way through the settings file and back is tested beyond
            // ASCII.
            dialog.Edit15->setText(text("читатель"));
            dialog.Edit16->setText("s3cret-pass");
            button(dialog, "Ok")->click();
        });
        EXPECT_TRUE(program.values().sync_enabled);
        // In memory the password stays readable for the program; in the file, checked below, it
        // must not be.
        EXPECT_EQ(program.values().sync_password, "s3cret-pass");
        form.close_with_alt_held();
    }
    const std::string saved = test_support::read_bytes(home.file("settings.xml"));
    // Finding the server's address shows that the account was written at all, without which the
    // missing password would prove nothing.
    EXPECT_NE(saved.find(server), std::string::npos);
    EXPECT_EQ(saved.find("s3cret-pass"), std::string::npos) << "the password in clear";
    session program(home.path().string());
    TMainForm form(program, {});
    form.show();
    with_dialog(form, [server](TOptionsForm& dialog) {
        EXPECT_TRUE(dialog.CheckBox21->isChecked());
        EXPECT_TRUE(dialog.Edit14->isEnabled());
        EXPECT_EQ(dialog.Edit14->text(), server);
        EXPECT_EQ(dialog.Edit15->text(), text("читатель"));
        // The new session has just the file to go by, so the encrypted password must be turned
        // back into the typed one.
        EXPECT_EQ(dialog.Edit16->text(), "s3cret-pass");
        // On without an address: the dialog says so in a box and stays open.
        dialog.Edit14->clear();
        QString said;
        QTimer answer;
        // The click on Ok below blocks inside the message box, so the box has to be answered by a
        // timer that runs in its event loop. The options dialog is modal too, but the cast gives
        // null for it and the timer tries again.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(10);
        button(dialog, "Ok")->click();
        // Stopped as soon as the click has returned, before the timer could press Ok in some later
        // box.
        answer.stop();
        EXPECT_TRUE(said.contains(text("адрес сервера"))) << said.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        button(dialog, "Отмена")->click();
    });
    // The address was cleared in the dialog but then cancelled, so the stored one remains.
    EXPECT_EQ(program.values().sync_server, server);
    form.close_with_alt_held();
}

TEST_F(OptionsEndToEnd, CancelChangesNothing) {
    session program(home.path().string());
    TMainForm form(program, {});
    form.show();
    with_dialog(form, [](TOptionsForm& dialog) {
        dialog.Edit10->setText("9");
        dialog.CheckBox14->setChecked(true);
        button(dialog, "Отмена")->click();
    });
    // The number in force without a settings file; the 9 typed above must not reach it.
    EXPECT_EQ(program.values().download_threads, 3);
    EXPECT_EQ(form.news_list().column_count(), 2u);
    // Neither starting the program nor cancelling creates the file, so its absence shows that
    // nothing was saved.
    EXPECT_FALSE(std::filesystem::exists(home.file("settings.xml")));
    form.close_with_alt_held();
}

TEST_F(OptionsEndToEnd, OkTwiceAtAScaleKeepsTheWindowsAtThatScale) {
    test_support::write_bytes(
        home.file("settings.xml"),
        "<?xml version=\"1.0\"?><settings><windows scale=\"110\"/></settings>");
    // The font belongs to the whole process, so it is kept here and put back at the end for the
    // tests that follow.
    const QFont unscaled = QApplication::font();
    {
        session program(home.path().string());
        TMainForm form(program, {});
        form.show();
        const qreal scaled = QApplication::font().pointSizeF();
        // A scale of 110 means a factor of 1.1: a font of 10 points becomes 11.
        EXPECT_NEAR(scaled, unscaled.pointSizeF() * 1.1, 0.01);
        // The scale must be taken from the original font each time. Applied to the already scaled
        // one, a second 110 would turn 11 points into 12.1.
        for (int i = 0; i < 2; ++i) {
            with_dialog(form, [](TOptionsForm& dialog) { button(dialog, "Ok")->click(); });
            EXPECT_NEAR(QApplication::font().pointSizeF(), scaled, 0.01);
        }
        with_dialog(form, [](TOptionsForm& dialog) {
            dialog.ComboBox1->setCurrentText("100");
            button(dialog, "Ok")->click();
        });
        // Back at 100 the size must be the original, not the scaled size taken as the new base.
        EXPECT_NEAR(QApplication::font().pointSizeF(), unscaled.pointSizeF(), 0.01);
        form.close_with_alt_held();
    }
    QApplication::setFont(unscaled);
}

} // namespace
