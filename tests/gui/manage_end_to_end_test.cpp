// The whole road of one feed through the real program: added with the new-feed command,
// downloaded from a server on 127.0.0.1, shown with its items, deleted, and the list saved.

#include "app/feed_form.h"
#include "app/main_form.h"
#include "content/ansi.h"
#include "content/file_names.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "gui_waits.h"
#include "session/session.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace orvik;

namespace {

TEST(ManageEndToEnd, AFeedAddedByAddressIsDownloadedShownDeletedAndTheListSaved) {
    // Declared first so that it goes last: by the time the directory is removed, the form and the
    // session of the inner block are gone and the server thread is joined.
    test_support::temp_dir home;
    ::setenv("ORVIK_HOME", home.path().c_str(), 1);
    httplib::Server server;
    // The system picks a free port here, before the serving thread starts, so the number is ready
    // for the address built below.
    const int port = server.bind_to_any_port("127.0.0.1");
    server.Get("/news.xml", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\">"
                             "<channel><title>Local news</title><link>http://127.0.0.1/</link>"
                             "<item><title>First story</title><link>http://127.0.0.1/1</link>"
                             "</item><item><title>Second story</title>"
                             "<link>http://127.0.0.1/2</link></item></channel></rss>",
                             "application/rss+xml");
    });
    std::thread serving([&] { server.listen_after_bind(); });
    // Runs on an early return from a failed ASSERT too. Without it the std::thread would be
    // destroyed while still joinable, which ends the process. stop() has to come before join(),
    // because listen_after_bind() keeps its thread busy until the server is stopped.
    struct stop_serving {
        httplib::Server& server;
        std::thread& serving;
        ~stop_serving() {
            server.stop();
            serving.join();
            ::unsetenv("ORVIK_HOME");
        }
    } stop{server, serving};
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/news.xml";
    const std::string list = home.file("feeds.opml");
    // "Kept" is the single entry at the start and holds index 0, so the added feed is looked for
    // at top(1). At the end it shows that saving keeps what was not deleted.
    test_support::write_bytes(list, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<opml "
                                    "version=\"1.0\"><head/><body><outline title=\"Kept\" "
                                    "text=\"Kept\"/></body></opml>\n");
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        form.show();
        form.feed_tree().select(nullptr);
        // The handler is set before the command is triggered, because trigger() does not return
        // until the modal dialog has been closed.
        gui_test::when_modal_shows(&form, [&](QWidget& dialog) {
            auto& feed_dialog = dynamic_cast<TFeedForm&>(dialog);
            feed_dialog.Edit1->setText("Local news");
            feed_dialog.Edit2->setText(QString::fromStdString(address));
            feed_dialog.accept();
        });
        form.action("NewFeedAction")->trigger();
        platform::tree_node* feed = form.feed_tree().top(1);
        ASSERT_NE(feed, nullptr);
        // The address is in the file as soon as the dialog has closed, with no save command given
        // yet.
        EXPECT_NE(test_support::read_bytes(list).find(address), std::string::npos);

        // Items without dates are not new against the first download's date.
        ASSERT_TRUE(gui_test::wait_for([&] {
            return feed->image() == tree_image::new_items ||
                   feed->image() == tree_image::nothing_new;
        })) << feed->image()
            << " " << record_of(*feed)->status;
        // Worked out from the address and not from the node, so the same path can be checked after
        // the node is deleted.
        const std::string document = program.paths().feeds_dir() + document_file_name(address);
        EXPECT_TRUE(std::filesystem::exists(document));
        form.feed_tree().select(feed);
        ASSERT_TRUE(gui_test::wait_for([&] { return form.news_list().size() == 2; }));
        EXPECT_EQ(form.news_list()[0].caption(), "First story");

        // Deleting puts up a message box, so the click on its Ok is prepared before the command
        // blocks in it.
        gui_test::when_modal_shows(&form, [](QWidget& box) {
            dynamic_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
        });
        form.action("DeleteFeedAction")->trigger();
        EXPECT_EQ(form.feed_tree().size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(document));
        form.activateWindow();
        form.action("SaveOpmlAction")->trigger();
        EXPECT_EQ(form.status_panel(1), ansi("Список каналов сохранен."));
        form.close_with_alt_held();
    }
    // Read after the block ends, so that anything written while the form and the session close is
    // included.
    const std::string saved = test_support::read_bytes(list);
    EXPECT_EQ(saved.find(address), std::string::npos);
    EXPECT_NE(saved.find("title=\"Kept\""), std::string::npos);
}

} // namespace
