// SIGTERM reaching the real window while a modal dialog waits for an answer: the program
// still ends the normal way and keeps what it holds.

#include "app/close_signals.h"
#include "app/main_form.h"
#include "feeds/feed.h"
#include "feeds/feed_node.h"
#include "gui_waits.h"
#include "net/thread_pool.h"
#include "sample_list_home.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvik;

namespace {

// The test process's own handlers come back after the test.
class saved_signal_handlers {
public:
    saved_signal_handlers() {
        ::sigaction(SIGTERM, nullptr, &term_);
        ::sigaction(SIGINT, nullptr, &interrupt_);
    }
    ~saved_signal_handlers() {
        ::sigaction(SIGTERM, &term_, nullptr);
        ::sigaction(SIGINT, &interrupt_, nullptr);
    }

private:
    struct sigaction term_ {};
    struct sigaction interrupt_ {};
};

class close_signals_test : public gui_test::sample_list_home {};

TEST_F(close_signals_test, SigtermWhileAMessageBoxIsOpenEndsTheProgramAndSavesTheList) {
    saved_signal_handlers handlers;
    close_signals::install();
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    bool ended = false;
    // As the program's own: the window closes as with Alt held.
    close_signals closer([&] {
        form.close_with_alt_held();
        ended = !form.isVisible();
    });
    form.show();
    ASSERT_TRUE(gui_test::wait_for([&] { return form.isVisible(); }));

    // A change the list file does not have yet.
    platform::tree_node* feed = nullptr;
    form.feed_tree().for_each([&](platform::tree_node& node) {
        if (!feed && record_of(node) && !is_folder(*record_of(node)))
            feed = &node;
    });
    ASSERT_NE(feed, nullptr);
    const std::string title = record_of(*feed)->title.value();
    const std::size_t nodes = form.feed_tree().size();
    record_of(*feed)->title = "Renamed before the signal";
    program.feed_list.set_modified(true);
    form.feed_tree().select(feed);

    bool box_shown = false;
    gui_test::when_modal_shows(&form, [&](QWidget& box) {
        box_shown = qobject_cast<QMessageBox*>(&box) != nullptr;
        ::raise(SIGTERM);
        // Should the signal be lost, the box is answered later and the checks below fail.
        QTimer::singleShot(5000, &box, [&box] {
            if (auto* message = qobject_cast<QMessageBox*>(&box))
                message->button(QMessageBox::Ok)->click();
        });
    });
    // Deleting asks first; the box's own loop is where the signal arrives.
    form.action("DeleteFeedAction")->trigger();
    EXPECT_TRUE(box_shown);
    ASSERT_TRUE(gui_test::wait_for([&] { return ended; }, 10000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(proxy_lock_ptr<thread_pool>(program.pool.pool_ref())->exiting)
        << "the shutdown preparation ran";
    EXPECT_EQ(form.feed_tree().size(), nodes) << "the unanswered question deleted nothing";
    const std::string saved = test_support::read_bytes(list);
    EXPECT_NE(saved.find("Renamed before the signal"), std::string::npos);
    EXPECT_NE(title, "Renamed before the signal");
}

TEST_F(close_signals_test, SigtermEndsTheProgramAlsoWhenTheCloseHasAFailureToTell) {
    saved_signal_handlers handlers;
    close_signals::install();
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {QString::fromStdString(list)});
    bool ended = false;
    close_signals closer([&] {
        form.close_with_alt_held();
        ended = !form.isVisible();
    });
    form.show();
    ASSERT_TRUE(gui_test::wait_for([&] { return form.isVisible(); }));
    // The list cannot be saved: a directory stands where its file was.
    program.feed_list.set_modified(true);
    std::filesystem::remove(list);
    std::filesystem::create_directory(list);

    bool answered_late = false;
    gui_test::when_modal_shows(&form, [&](QWidget& box) {
        QTimer::singleShot(5000, &box, [&box, &answered_late] {
            answered_late = true;
            if (auto* message = qobject_cast<QMessageBox*>(&box))
                message->button(QMessageBox::Ok)->click();
        });
    });
    ::raise(SIGTERM);
    ASSERT_TRUE(gui_test::wait_for([&] { return ended; }, 10000));
    EXPECT_FALSE(answered_late) << "the message about the failed save waited for an answer";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
