/*
 * Forwards QTimer's timeouts to one replaceable handler; without a handler they pass unnoticed.
 */
#include "platform/qt/qt_timer.h"

namespace platform::qt {

qt_timer::qt_timer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (handler_)
            handler_();
    });
}

void qt_timer::set_handler(std::function<void()> handler) {
    handler_ = std::move(handler);
}

void qt_timer::set_enabled(bool enabled) {
    // start() on a running timer begins its interval anew.
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

} // namespace platform::qt
