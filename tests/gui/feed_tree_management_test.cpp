// Managing the feed list from the main window: the tree's folders, the feed dialog, the
// import dialog, drops.

#include "app/extract_feed_form.h"
#include "app/feed_form.h"
#include "app/import_feed_form.h"
#include "app/main_form.h"
#include "content/addresses.h"
#include "content/ansi.h"
#include "content/entities.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "gui_waits.h"
#include "platform/qt/qt_text.h"
#include "sample_list_home.h"
#include "session/session.h"
#include "test_support.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvik;

namespace {

using FeedTreeManagementTest = gui_test::sample_list_home;

// Looks at the top level alone and passes over empty folders, so callers may go on to first_child.
// Null when there is no such folder.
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
    // A top-level node's index among its siblings is its row in the model, with no parent index
    // needed.
    const QModelIndex index = model->index(static_cast<int>(folder->index()), 0);

    // Expanded first, so that the collapse is a real change whatever state the list file gave the
    // folder.
    view->expand(index);
    view->collapse(index);
    EXPECT_FALSE(folder->expanded());
    // The view, the node and the record each carry the state; the record holds it as text, ready
    // for the file.
    EXPECT_EQ(record_of(*folder)->expanded.value(), "false");
    EXPECT_EQ(folder->image(), tree_image::folder_closed);
    EXPECT_EQ(folder->selected_image(), tree_image::folder_closed_selected);

    view->expand(index);
    EXPECT_EQ(record_of(*folder)->expanded.value(), "true");
    EXPECT_EQ(folder->image(), tree_image::folder_open);
    // Opening and closing folders does not count as a change of the list.
    EXPECT_FALSE(program.feed_list.modified());

    // The state reaches the file at the next save.
    view->collapse(index);
    // Called directly, since the flag is down and gives no reason to save.
    ASSERT_TRUE(program.feed_list.save());
    EXPECT_NE(test_support::read_bytes(list).find("expanded=\"false\""), std::string::npos);
}

// Runs `work` on the feed dialog once it is shown modally.
void when_dialog_shows(TMainForm& form, std::function<void(TFeedForm&)> work) {
    // The dialog runs a modal loop, so the call that opens it does not return until it is closed.
    // This has to be called first; its timer then fires inside that loop.
    auto* timer = new QTimer(&form);
    QObject::connect(timer, &QTimer::timeout, &form, [&form, timer, work] {
        // The form keeps its dialog while it is hidden, so visibility is what tells that it has
        // been opened.
        TFeedForm* dialog = form.feed_form();
        if (!dialog->isVisible())
            return;
        // Stopped before the work starts: the work may open a message box with a loop of its own,
        // in which the timer would fire again and run it twice.
        timer->stop();
        // The timer is in the middle of its own signal here, so it is deleted later and not at
        // once.
        timer->deleteLater();
        work(*dialog);
    });
    timer->start(10);
}

// The list as the last run left it: Meduza's download failed.
void fail_meduza(const std::string& list) {
    std::string text = test_support::read_bytes(list);
    const std::string address = "xmlUrl=\"https://meduza.io/rss/all\"";
    // The failure goes in as one more attribute right after the address. The address must be in
    // the list, as replace throws when find has found nothing.
    text.replace(text.find(address), address.size(),
                 address + " lastFailure=\"Could not resolve host: meduza.io\"");
    test_support::write_bytes(list, text);
}

TEST_F(FeedTreeManagementTest, ASelectedFailedFeedSaysWhyAndKeepsItsMark) {
    // Has to come before the session and the form, which read the list as it stands on disk.
    fail_meduza(list);
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    // Wide enough for the status bar to show the whole reason, which is measured below.
    form.resize(1400, 800);
    form.show();
    platform::tree_node* folder = first_folder(form.feed_tree());
    // Meduza is the fourth feed of the first folder; the assertion after this catches a sample
    // list that has changed.
    platform::tree_node* meduza =
        folder->first_child()->next_sibling()->next_sibling()->next_sibling();
    ASSERT_EQ(meduza->text(), "Meduza");
    // Another feed is shown first, so that choosing Meduza is a change of selection the window has
    // to react to.
    form.feed_tree().select(folder->first_child());
    ASSERT_TRUE(gui_test::wait_for(
        [&] { return form.tab_caption(0) != "Meduza" && !form.tab_caption(0).empty(); }));
    form.feed_tree().select(meduza);
    ASSERT_TRUE(gui_test::wait_for([&] { return form.tab_caption(0) == "Meduza"; }));
    QApplication::processEvents();
    EXPECT_EQ(form.status_panel(2), "Could not resolve host: meduza.io");
    // Said where it can be read: the panel has room for the reason.
    for (QLabel* panel : form.statusBar()->findChildren<QLabel*>())
        if (panel->text() == "Could not resolve host: meduza.io") {
            EXPECT_TRUE(panel->isVisible());
            // The panel must be at least as wide as its text, or the reason would be cut off.
            EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text()));
        }
    EXPECT_EQ(meduza->image(), tree_image::failed);
    // Selecting the feed must not hide its mark, so both images are the failed one.
    EXPECT_EQ(meduza->selected_image(), tree_image::failed);
}

TEST_F(FeedTreeManagementTest, ThePropertiesDialogShowsTheRecordAndWritesItBack) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    platform::tree_node* feed = first_folder(form.feed_tree())->first_child();
    // Held by reference across the dialog: accepting writes into this same record, which is read
    // again below.
    feed_t& record = *record_of(*feed);
    // The interval counts days with a decimal comma: 1 whole day, then 0.270833 of 24 hours, which
    // is 6.5 hours. The schedule page should therefore show 1, 6 and 30.
    record.interval = std::string("1,27083333333333");
    record.user = std::string("reader");
    record.password = std::string("secret");
    form.feed_tree().select(feed);
    // Shows that the checks in the callback really ran; without it a dialog that failed to appear
    // would go unnoticed.
    bool checked = false;
    when_dialog_shows(form, [&](TFeedForm& dialog) {
        checked = true;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Свойства канала"));
        EXPECT_EQ(dialog.PageControl1->tabText(0), QString::fromUtf8("Основные свойства"));
        EXPECT_EQ(dialog.PageControl1->tabText(1), QString::fromUtf8("Расписание"));
        EXPECT_EQ(dialog.PageControl1->tabText(2), QString::fromUtf8("Авторизация"));
        // The record holds the address with entities, while the user sees and edits it decoded.
        EXPECT_EQ(platform::qt::from_qt(dialog.Edit2->text()),
                  decode_entities(record.xmlUrl.value()));
        // The feed's place is shown as the name of the folder it lies in.
        EXPECT_EQ(dialog.ComboBox1->currentText(),
                  platform::qt::to_qt(first_folder(form.feed_tree())->text()));
        EXPECT_TRUE(dialog.CheckBox1->isChecked());
        EXPECT_TRUE(dialog.ComboBox3->isEnabled());
        EXPECT_EQ(dialog.ComboBox4->currentText(), "1");
        EXPECT_EQ(dialog.ComboBox3->currentText(), "6");
        EXPECT_EQ(dialog.ComboBox2->currentText(), "30");
        EXPECT_EQ(dialog.Edit4->text(), "reader");
        EXPECT_EQ(dialog.Edit5->echoMode(), QLineEdit::Password);
        dialog.Edit1->setText(QString::fromUtf8("Новости"));
        // Switching the schedule off disables its fields at once, and on accepting it is stored as
        // an interval of 0.
        dialog.CheckBox1->setChecked(false);
        EXPECT_FALSE(dialog.ComboBox3->isEnabled());
        dialog.accept();
    });
    form.action("ShowFeedPropertyAction")->trigger();
    EXPECT_TRUE(checked);
    EXPECT_EQ(record.title.value(), ansi("Новости"));
    EXPECT_EQ(record.interval.value(), "0");
    // A field that was not touched comes back unchanged.
    EXPECT_EQ(record.user.value(), "reader");
    // Changed properties just mark the list, unlike a newly added feed, which is saved straight
    // away.
    EXPECT_TRUE(program.feed_list.modified());
}

TEST_F(FeedTreeManagementTest, AFolderHasNoAddressOrLoginAndItsNewNameShowsAtOnce) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    platform::tree_node* folder = first_folder(form.feed_tree());
    platform::tree_node* feed = folder->first_child();
    // Puts a text into the status panel that selecting the folder then has to clear.
    record_of(*feed)->description = std::string("About the feed");
    form.feed_tree().select(feed);
    ASSERT_TRUE(gui_test::wait_for([&] { return form.status_panel(1) == "About the feed"; }));
    form.feed_tree().select(folder);
    const std::string old_name = decode_entities(record_of(*folder)->title.value());
    // The tab shows the title decoded, so the stored one is decoded before the comparison.
    ASSERT_TRUE(gui_test::wait_for([&] { return form.tab_caption(0) == old_name; }));
    EXPECT_EQ(form.status_panel(1), "") << "not the description of the feed shown before";

    bool checked = false;
    when_dialog_shows(form, [&](TFeedForm& dialog) {
        checked = true;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Свойства каталога"));
        EXPECT_TRUE(dialog.Edit1->isVisible());
        EXPECT_FALSE(dialog.Edit2->isVisible());
        EXPECT_FALSE(dialog.Edit3->isVisible());
        EXPECT_FALSE(dialog.ComboBox1->isVisible());
        EXPECT_TRUE(dialog.PageControl1->isTabVisible(1)) << "the schedule of its feeds";
        EXPECT_FALSE(dialog.PageControl1->isTabVisible(2));
        dialog.Edit1->setText(QString::fromUtf8("Главное"));
        dialog.accept();
    });
    form.action("ShowFeedPropertyAction")->trigger();
    EXPECT_TRUE(checked);
    EXPECT_EQ(form.tab_caption(0), ansi("Главное"));

    // A feed's properties that follow show every page again.
    form.feed_tree().select(feed);
    // Reset, or the value left by the folder's dialog would hide a second dialog that never came
    // up.
    checked = false;
    when_dialog_shows(form, [&](TFeedForm& dialog) {
        checked = true;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Свойства канала"));
        // The form reuses one dialog for folders and feeds, so what was hidden for the folder has
        // to be shown again.
        EXPECT_TRUE(dialog.Edit2->isVisible());
        EXPECT_TRUE(dialog.PageControl1->isTabVisible(2));
        dialog.reject();
    });
    form.action("ShowFeedPropertyAction")->trigger();
    EXPECT_TRUE(checked);
}

TEST_F(FeedTreeManagementTest, InsertInTheTreeAddsAFeedTitledAfterItsSite) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    // With nothing selected the new feed goes to the end of the top level, which is where it is
    // looked for below.
    form.feed_tree().select(nullptr);
    const size_t before = form.feed_tree().size();
    when_dialog_shows(form, [&](TFeedForm& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Новый канал"));
        // The focus can be checked only in an active window, and a test run may not get one.
        EXPECT_TRUE(dialog.Edit2->hasFocus() || !dialog.isActiveWindow());
        dialog.Edit1->clear();
        // Typed key by key, as a user would, with the title field emptied first so that the name
        // can only come from the address.
        QTest::keyClicks(dialog.Edit2, "http://127.0.0.1:1/feed.xml");
        EXPECT_FALSE(dialog.Edit1->text().isEmpty()); // the site's name
        dialog.accept();
    });
    // Returns once the dialog has been closed, so the results can be checked right after it.
    QTest::keyClick(form.tree_widget(), Qt::Key_Insert);
    EXPECT_EQ(form.feed_tree().size(), before + 1);
    platform::tree_node* added = form.feed_tree().top(form.feed_tree().top_count() - 1);
    EXPECT_EQ(record_of(*added)->xmlUrl.value(), "http://127.0.0.1:1/feed.xml");
    EXPECT_FALSE(record_of(*added)->title.value().empty());
    EXPECT_FALSE(program.feed_list.modified()); // saved at once
    EXPECT_NE(test_support::read_bytes(list).find("http://127.0.0.1:1/feed.xml"),
              std::string::npos);
    // Adding a feed starts its download, which is stopped here before the form goes away.
    form.refresh().stop_all();
}

// Answers every message box shown while `owner` lives: notes its text and says yes (or Ok).
void answer_message_boxes(QObject* owner, QStringList& texts) {
    auto* answer = new QTimer(owner);
    QObject::connect(answer, &QTimer::timeout, owner, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        texts << box->text();
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
            yes->click();
        else
            box->accept();
    });
    answer->start(10);
}

TEST_F(FeedTreeManagementTest, ATypedAddressNamesTheFeedAfterItsSiteAndTheNameGivesWay) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    form.feed_tree().select(nullptr);
    // The last showing ended on the login page.
    when_dialog_shows(form, [](TFeedForm& dialog) {
        dialog.PageControl1->setCurrentIndex(2);
        dialog.reject();
    });
    form.action("NewFeedAction")->trigger();
    QStringList warned;
    int page = -1;
    QString after_first_key;
    when_dialog_shows(form, [&](TFeedForm& dialog) {
        page = dialog.PageControl1->currentIndex();
        answer_message_boxes(&dialog, warned);
        dialog.accept_checked(); // nothing typed yet
        QTest::keyClick(dialog.Edit2, Qt::Key_H);
        after_first_key = dialog.Edit1->text();
        QTest::keyClicks(dialog.Edit2, "ttp://localhost:1/feed.xml");
        dialog.accept_checked();
    });
    form.action("NewFeedAction")->trigger();
    EXPECT_EQ(page, 0);
    ASSERT_FALSE(warned.isEmpty());
    EXPECT_EQ(warned.front(), QString::fromUtf8("Введите адрес канала."));
    EXPECT_EQ(after_first_key, "h");
    platform::tree_node* added = form.feed_tree().top(form.feed_tree().top_count() - 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(record_of(*added)->xmlUrl.value(), "http://localhost:1/feed.xml");
    EXPECT_EQ(record_of(*added)->title.value(), site_name("http://localhost:1/feed.xml"));
    EXPECT_TRUE(record_of(*added)->title_from_address);

    // A title typed by the user stays.
    when_dialog_shows(form, [&](TFeedForm& dialog) {
        answer_message_boxes(&dialog, warned);
        QTest::keyClicks(dialog.Edit1, "Mine");
        QTest::keyClicks(dialog.Edit2, "http://127.0.0.1:1/other.xml");
        dialog.accept_checked();
    });
    form.action("NewFeedAction")->trigger();
    added = form.feed_tree().top(form.feed_tree().top_count() - 1);
    EXPECT_EQ(record_of(*added)->title.value(), "Mine");
    EXPECT_FALSE(record_of(*added)->title_from_address);
    form.refresh().stop_all();
}

TEST_F(FeedTreeManagementTest, TheFeedDialogStaysOpenOnTextThatIsNoAddress) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    form.feed_tree().select(nullptr);
    const size_t before = form.feed_tree().size();
    QStringList warned;
    bool stayed_open = false;
    when_dialog_shows(form, [&](TFeedForm& dialog) {
        dialog.Edit1->setText("Heise");
        dialog.Edit2->setText("heise developer");
        answer_message_boxes(&dialog, warned);
        dialog.accept_checked();
        stayed_open = dialog.isVisible();
        // A bare host is made whole; nothing answers there, and the feed is added all the same.
        dialog.Edit2->setText("localhost:1/feed");
        dialog.accept_checked();
    });
    QTest::keyClick(form.tree_widget(), Qt::Key_Insert);
    EXPECT_TRUE(stayed_open);
    ASSERT_EQ(warned.size(), 2);
    EXPECT_TRUE(warned[0].contains("heise developer")) << warned[0].toStdString();
    ASSERT_EQ(form.feed_tree().size(), before + 1);
    platform::tree_node* added = form.feed_tree().top(form.feed_tree().top_count() - 1);
    EXPECT_EQ(record_of(*added)->xmlUrl.value(), "https://localhost:1/feed");
    EXPECT_EQ(record_of(*added)->title.value(), "Heise");
    form.refresh().stop_all();
}

// Sends the two events a real drag ends with straight to the widget. Returns false when either of
// them is refused.
bool drop_text(QWidget* on, const QString& text, const QPoint& at = {5, 5}) {
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    // A widget that refuses the drag gets no drop from the window system, so none is sent here
    // either.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
    return drop.isAccepted();
}

// A site on 127.0.0.1: a home page declaring feeds, a page declaring none, and the feeds.
struct local_site {
    httplib::Server server;
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving;

    local_site() {
        server.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                "<!DOCTYPE html><html><head><title>Site</title><link rel=\"alternate\" "
                "type=\"application/rss+xml\" title=\"Posts\" href=\"/feed/\"><link "
                "rel=\"alternate\" type=\"application/atom+xml\" title=\"Comments\" "
                "href=\"comments/feed\"><link rel=\"alternate\" "
                "type=\"application/feed+json\" title=\"JSON Feed\" href=\"feed.json\">"
                "</head><body/></html>",
                "text/html");
        });
        server.Get("/one/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><link rel=\"alternate\" "
                                 "type=\"application/rss+xml\" title=\"Only\" "
                                 "href=\"../feed/\"></head></html>",
                                 "text/html");
        });
        server.Get("/bare/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>Nothing</title></head></html>", "text/html");
        });
        serving = std::thread([this] { server.listen_after_bind(); });
    }
    ~local_site() {
        server.stop();
        serving.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

TEST_F(FeedTreeManagementTest, AnAddressDroppedOnTheTreeIsLookedUpAndItsFeedOffered) {
    local_site site;
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    QString caption, address;
    when_dialog_shows(form, [&](TFeedForm& dialog) {
        caption = dialog.windowTitle();
        address = dialog.Edit2->text();
        dialog.reject();
    });
    EXPECT_TRUE(
        drop_text(form.tree_widget()->viewport(), QString::fromStdString(site.url("/one/"))));
    ASSERT_TRUE(gui_test::wait_for([&] { return !address.isEmpty(); }));
    EXPECT_EQ(caption, QString::fromUtf8("Новый канал"));
    EXPECT_EQ(address.toStdString(), site.url("/feed/"));

    // A page declaring nothing, with nothing at the usual places, says so.
    QString said;
    gui_test::when_modal_shows(&form, [&](QWidget& box) {
        said = dynamic_cast<QMessageBox&>(box).text();
        dynamic_cast<QMessageBox&>(box).accept();
    });
    EXPECT_TRUE(
        drop_text(form.tree_widget()->viewport(), QString::fromStdString(site.url("/bare/"))));
    ASSERT_TRUE(gui_test::wait_for([&] { return !said.isEmpty(); }));
    EXPECT_TRUE(said.contains("/rss.xml")) << said.toStdString();
}

TEST_F(FeedTreeManagementTest, ASitesHomePageInTheClipboardOffersTheFeedsItDeclares) {
    local_site site;
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    QApplication::clipboard()->setText(QString::fromStdString(site.url("/")));
    QStringList rows;
    gui_test::when_modal_shows(&form, [&](QWidget& shown) {
        auto& chooser = dynamic_cast<TExtractFeedForm&>(shown);
        for (int row = 0; row < chooser.ListView1->topLevelItemCount(); ++row)
            rows << chooser.ListView1->topLevelItem(row)->text(0) + "|" +
                        chooser.ListView1->topLevelItem(row)->text(1);
        chooser.reject();
    });
    form.action("ExtractFeedFromBufferAction")->trigger();
    ASSERT_TRUE(gui_test::wait_for([&] { return !rows.isEmpty(); }));
    EXPECT_EQ(rows, QStringList({QString::fromStdString("Posts|" + site.url("/feed/")),
                                 QString::fromStdString("Comments|" + site.url("/comments/feed")),
                                 QString::fromStdString("JSON Feed|" + site.url("/feed.json"))}));
    QApplication::clipboard()->clear();
}

TEST_F(FeedTreeManagementTest, ASitesAddressTypedInTheFeedDialogGivesAChoiceOfItsFeeds) {
    local_site site;
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    form.feed_tree().select(nullptr);
    const size_t before = form.feed_tree().size();
    int offered = 0;
    when_dialog_shows(form, [&](TFeedForm& dialog) {
        // The feed dialog is modal itself: the choice is the modal window above it.
        auto* timer = new QTimer(&dialog);
        QObject::connect(timer, &QTimer::timeout, &dialog, [&, timer] {
            auto* chooser = qobject_cast<TExtractFeedForm*>(QApplication::activeModalWidget());
            if (!chooser || !chooser->isVisible())
                return;
            timer->stop();
            offered = chooser->ListView1->topLevelItemCount();
            chooser->ListView1->topLevelItem(1)->setSelected(true);
            chooser->OkButton->click();
        });
        timer->start(10);
        QTest::keyClicks(dialog.Edit2, QString::fromStdString(site.url("/")));
        dialog.accept_checked();
    });
    form.action("NewFeedAction")->trigger();
    EXPECT_EQ(offered, 3);
    ASSERT_EQ(form.feed_tree().size(), before + 1);
    platform::tree_node* added = form.feed_tree().top(form.feed_tree().top_count() - 1);
    EXPECT_EQ(record_of(*added)->xmlUrl.value(), site.url("/comments/feed"));
    EXPECT_EQ(record_of(*added)->title.value(), "Comments");
    EXPECT_TRUE(record_of(*added)->title_from_address);
    form.refresh().stop_all();
}

TEST_F(FeedTreeManagementTest, TextDroppedElsewhereOpensABackgroundTab) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    const size_t tabs = form.tab_count();
    const size_t active = form.active_tab();
    EXPECT_TRUE(drop_text(&form, "http://127.0.0.1:1/page.html"));
    ASSERT_EQ(form.tab_count(), tabs + 1);
    EXPECT_EQ(form.tab_caption(tabs).rfind("http://127.0.0.1:1/", 0), 0u); // shortened
    EXPECT_EQ(form.active_tab(), active);
}

// Where the window system delivers a drop: the nearest widget under the pointer that
// accepts drops.
QWidget* drop_target_at(QWidget& window, QWidget& over) {
    // The middle of the widget is translated through screen coordinates, since it may lie several
    // levels below the window.
    QWidget* under = window.childAt(window.mapFromGlobal(over.mapToGlobal(over.rect().center())));
    // Climbs until a widget takes drops and stops at the window itself. Null when nothing lies
    // under the point.
    while (under && under != &window && !under->acceptDrops())
        under = under->parentWidget();
    return under;
}

TEST_F(FeedTreeManagementTest, TextDroppedOnAPageOpensABackgroundTabAndLeavesThePageAlone) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.resize(900, 600);
    form.show();
    platform::qt::qt_web_view& page = *form.main_view();
    // The engine's own widget, which takes the pointer, comes with the first page.
    ASSERT_TRUE(gui_test::wait_for([&] { return page.focusProxy() != nullptr; }));
    const QString shown = page.url().toString();

    QWidget* target = drop_target_at(form, page);
    // The page and its inner widgets must not take drops, or the engine would get the text and
    // could open it in place of the page.
    ASSERT_EQ(target, &form);
    const size_t tabs = form.tab_count();
    EXPECT_TRUE(drop_text(target, "http://127.0.0.1:1/dropped-on-page.html"));
    ASSERT_EQ(form.tab_count(), tabs + 1);
    EXPECT_EQ(form.active_tab(), 0u);
    EXPECT_EQ(page.url().toString(), shown);

    // The page of a tab opened this way passes drops on too.
    form.set_active_tab(tabs);
    auto* tab_page = dynamic_cast<platform::qt::qt_web_view*>(form.tab_view(tabs));
    ASSERT_NE(tab_page, nullptr);
    ASSERT_TRUE(gui_test::wait_for([&] { return tab_page->focusProxy() != nullptr; }));
    EXPECT_EQ(drop_target_at(form, *tab_page), &form);
}

TEST_F(FeedTreeManagementTest, TheImportDialogShowsAnotherReadersFileAndMergesAllOfIt) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    const size_t before = form.feed_tree().size();
    QFont tree_font = form.tree_widget()->font();
    // An unusual size, so that finding it in the dialog means it was copied from the main tree.
    tree_font.setPixelSize(23);
    form.tree_widget()->setFont(tree_font);
    form.action("ImportFeedAction")->trigger();
    TImportFeedForm* dialog = form.import_feed_form();
    ASSERT_TRUE(dialog->isVisible());
    // Not modal, so the trigger above returned at once and the test can work on the dialog
    // directly.
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->TreeView1->font().pixelSize(), 23); // the main tree's look
    EXPECT_EQ(dialog->Button1->text(), QString::fromUtf8("Вставить"));
    ASSERT_TRUE(
        dialog->open_file(test_support::data_file("opml20-feedly-nested-utf8-cyrillic.opml")));
    // Counted before the merge, which empties the dialog's tree.
    const size_t imported = dialog->import().tree().size();
    EXPECT_EQ(dialog->TreeView1->model()->rowCount() > 0, true);
    dialog->Button4->click(); // "Все"
    // Folders count as nodes too, so the sum holds only when the whole file has been taken over.
    EXPECT_EQ(form.feed_tree().size(), before + imported);
    EXPECT_EQ(dialog->TreeView1->model()->rowCount(), 0);
    // The merge saves the list by itself.
    EXPECT_FALSE(program.feed_list.modified());
}

// "Открыть" asks for the file in the desktop's file dialog, where the name is typed and
// Enter pressed; the file's feeds then fill the dialog's tree.
TEST_F(FeedTreeManagementTest, TheImportDialogsOpenButtonShowsTheFileTypedIntoTheFileDialog) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.tree_widget(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    TImportFeedForm* dialog = form.import_feed_form();
    ASSERT_TRUE(gui_test::wait_for([&] { return dialog->isVisible(); }));
    ASSERT_EQ(dialog->TreeView1->model()->rowCount(), 0);

    const QFileInfo file(
        QString::fromStdString(test_support::data_file("opml20-feedly-nested-utf8-cyrillic.opml")));
    // The dialog opens in the working directory, where the file is.
    const QString working_dir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(file.absolutePath()));
    const auto back_home = qScopeGuard([&] { QDir::setCurrent(working_dir); });
    bool typed = false;
    gui_test::when_modal_shows(&form, [&](QWidget& shown) {
        // Whatever goes wrong, the dialog goes, so that the click returns.
        const auto close_left_open = qScopeGuard([&] {
            if (shown.isVisible())
                shown.close();
        });
        auto* name = shown.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, file.fileName());
        QTest::keyClick(name, Qt::Key_Return);
        typed = !shown.isVisible();
    });
    QTest::mouseClick(dialog->Button3, Qt::LeftButton);
    EXPECT_TRUE(typed);
    EXPECT_GT(dialog->TreeView1->model()->rowCount(), 0);
    EXPECT_GT(dialog->import().tree().size(), 0u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Three feeds served on 127.0.0.1, each named after its file; the server notes each request.
struct three_local_feeds {
    httplib::Server server;
    // Initialised from the server, so it has to stay declared after it.
    int port = server.bind_to_any_port("127.0.0.1");
    // Guards the list of requests: the handler adds to it on the server's threads while the test
    // reads it.
    std::mutex lock;
    std::vector<std::string> requested;
    std::thread serving;

    three_local_feeds() {
        server.Get(R"(/(\w+)\.xml)", [this](const httplib::Request& request,
                                            httplib::Response& response) {
            {
                // Held for the note alone and released before the answer is put together.
                std::lock_guard<std::mutex> held(lock);
                requested.push_back(request.matches[1]);
            }
            response.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\">"
                                 "<channel><title>" +
                                     std::string(request.matches[1]) +
                                     "</title><item><title>Story</title>"
                                     "<link>http://127.0.0.1/story</link></item></channel></rss>",
                                 "application/rss+xml");
        });
        // Started in the constructor body, when all the members the handler uses exist.
        serving = std::thread([this] { server.listen_after_bind(); });
    }
    // Ends the serving thread before the lock and the list of requests are destroyed.
    ~three_local_feeds() {
        server.stop();
        serving.join();
    }
    std::string list() const {
        // Declared as windows-1251, which fits because the text is plain ASCII.
        std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                           "<opml version=\"1.0\"><head/><body>\n";
        for (const char* name : {"one", "two", "three"})
            text += std::string("<outline title=\"") + name +
                    "\" xmlUrl=\"http://127.0.0.1:" + std::to_string(port) + "/" + name +
                    ".xml\" state=\"active\"/>\n";
        return text + "</body></opml>\n";
    }
    // Returns a sorted copy, because downloads may reach the server in any order.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> held(lock);
        std::vector<std::string> sorted = requested;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
};

TEST_F(FeedTreeManagementTest, FeedsPickedWithCtrlAndShiftAreRefreshedAndDeletedTogether) {
    three_local_feeds feeds;
    // Replaces the sample list before the session and the form read it.
    test_support::write_bytes(list, feeds.list());
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    form.resize(1000, 700);
    form.show();
    platform::tree_view& tree = form.feed_tree();
    ASSERT_EQ(tree.top_count(), 3u);
    platform::tree_node* one = tree.top(0);
    platform::tree_node* two = tree.top(1);
    platform::tree_node* three = tree.top(2);
    QTreeView* view = form.tree_widget();
    const auto click = [&](platform::tree_node* node, Qt::KeyboardModifiers keys) {
        const QModelIndex index = view->model()->index(static_cast<int>(node->index()), 0);
        // A real mouse click at the row's middle, so the view applies its own rules for Ctrl and
        // Shift.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->visualRect(index).center());
    };

    click(one, Qt::NoModifier);
    // Shift takes the range from the last plain click, which is all three rows.
    click(three, Qt::ShiftModifier);
    EXPECT_EQ(tree.selection().size(), 3u);
    click(two, Qt::ControlModifier); // taken out again
    // The selection is kept in the tree and in the widget; this and the next check make sure the
    // two agree.
    EXPECT_EQ(tree.selection(), (std::vector<platform::tree_node*>{one, three}));
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);

    form.action("MTRefreshAction")->trigger();
    // Either image means the download has ended well, whether or not it brought new items.
    const auto downloaded = [](const platform::tree_node* node) {
        return node->image() == tree_image::new_items || node->image() == tree_image::nothing_new;
    };
    ASSERT_TRUE(gui_test::wait_for([&] { return downloaded(one) && downloaded(three); }))
        << one->image() << " " << three->image();
    // The feed taken out of the selection must not have been asked for at all.
    EXPECT_EQ(feeds.requests(), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(two->image(), tree_image::feed);
    // The refresh keeps the user's pick.
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);

    QString question;
    // Prepared before the trigger, which does not return until the question has been answered.
    gui_test::when_modal_shows(&form, [&](QWidget& box) {
        auto& message = dynamic_cast<QMessageBox&>(box);
        question = message.text();
        message.button(QMessageBox::Ok)->click();
    });
    form.action("DeleteFeedAction")->trigger();
    EXPECT_TRUE(question.startsWith(QString::fromUtf8("Удалить 2 ссылки?")))
        << question.toStdString();
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.top(0), two);
    // With the selected feeds gone, the selection moves to the one that is left, again in the tree
    // and in the widget.
    EXPECT_EQ(tree.selection(), (std::vector<platform::tree_node*>{two}));
    const QModelIndexList shown = view->selectionModel()->selectedRows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().row(), 0);
    // The page follows the new selection with a delay, so it is waited for.
    ASSERT_TRUE(gui_test::wait_for([&] { return form.tab_caption(0) == "two"; }))
        << form.tab_caption(0);
}

TEST(ExtractFeedForm, OkStaysDisabledUntilARowIsSelected) {
    TExtractFeedForm dialog;
    dialog.show_links({{"R", "http://r.example/rss"}, {"A", "http://a.example/atom"}});
    EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.ListView1->topLevelItem(1)->text(1), "http://a.example/atom");
    EXPECT_FALSE(dialog.OkButton->isEnabled());
    dialog.ListView1->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(dialog.OkButton->isEnabled());
    // The chosen row is the position in the links passed to show_links, counted from 0.
    EXPECT_EQ(dialog.chosen_row(), 1u);
    // A new set of links replaces the old rows and their selection, so OK has to be disabled
    // again.
    dialog.show_links({{"R", "http://r.example/rss"}});
    EXPECT_FALSE(dialog.OkButton->isEnabled());
    EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 1);
}

} // namespace
