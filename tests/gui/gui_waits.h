#pragma once
// Waiting on the event loop in GUI tests, and asking a real web view's page.

#include "platform/qt/qt_web_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWidget>
#include <functional>

namespace gui_test {

// Runs the event loop until `done` or the limit; returns `done()`.
inline bool wait_for(const std::function<bool()>& done, int limit_ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The value of a script run in the page beside the page's own scripts (which may be off).
inline QVariant evaluate(platform::qt::qt_web_view& view, const QString& script) {
    QVariant result;
    bool finished = false;
    view.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                               [&](const QVariant& value) {
                                   result = value;
                                   finished = true;
                               });
    wait_for([&] { return finished; });
    return result;
}

// Runs `work` on the next modal window once it is shown.
inline void when_modal_shows(QObject* owner, std::function<void(QWidget&)> work) {
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, work] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        work(*modal);
    });
    timer->start(10);
}

} // namespace gui_test
