// The Qt implementations of the platform layer, on the real event loop.

#include "content/ansi.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace orvik;

namespace {

void process_events_until(const std::function<bool()>& done, int limit_ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(QtDispatcher, AWorkerCallRunsOnTheMainThreadAndWaits) {
    platform::qt::qt_dispatcher dispatcher;
    const auto main_id = std::this_thread::get_id();
    std::atomic<bool> done{false};
    bool ran_on_main = false;
    int value = 0;
    std::thread worker([&] {
        EXPECT_FALSE(dispatcher.on_main_thread());
        dispatcher.call([&] {
            ran_on_main = std::this_thread::get_id() == main_id;
            value = 42;
        });
        EXPECT_EQ(value, 42); // the call returned only after the work ran
        done = true;
    });
    process_events_until([&] { return done.load(); });
    worker.join();
    EXPECT_TRUE(ran_on_main);
    EXPECT_TRUE(dispatcher.on_main_thread());
}

TEST(QtTimer, FiresItsHandlerWhileEnabled) {
    platform::qt::qt_timer timer;
    int ticks = 0;
    timer.set_handler([&] { ++ticks; });
    timer.set_interval(5);
    EXPECT_EQ(timer.interval(), 5);
    timer.set_enabled(true);
    EXPECT_TRUE(timer.enabled());
    process_events_until([&] { return ticks >= 3; });
    timer.set_enabled(false);
    EXPECT_FALSE(timer.enabled());
    EXPECT_GE(ticks, 3);
}

TEST(QtText, ConvertsBetweenWindows1251AndQtStrings) {
    const std::string program_text = ansi("Лента ё ABC");
    ASSERT_EQ(program_text.size(), 11u); // one byte per letter
    const QString text = platform::qt::to_qt(program_text);
    EXPECT_EQ(text, QString::fromUtf8("Лента ё ABC"));
    EXPECT_EQ(platform::qt::from_qt(text), program_text);
    // Characters windows-1251 lacks travel as references and come back as themselves;
    // a reference the user typed stays text.
    struct trip {
        const char* shown;
        std::string program;
    };
    for (const trip& c : {
             trip{"日本 Zürich 😀", "&#26085;&#26412; Z&#252;rich &#128512;"},
             trip{"&#252; &amp;", "&#38;#252; &amp;"},
         }) {
        EXPECT_EQ(platform::qt::from_qt(QString::fromUtf8(c.shown)), c.program) << c.shown;
        EXPECT_EQ(platform::qt::to_qt(c.program), QString::fromUtf8(c.shown)) << c.shown;
    }
    // A page keeps its references for the web engine to read.
    EXPECT_EQ(platform::qt::html_to_qt("<p>&#38;#252; Z&#252;rich</p>"),
              QString::fromUtf8("<p>&#38;#252; Z&#252;rich</p>"));
}

} // namespace
