/*
 * Wraps a repeating QTimer, so the handler is called at each interval until the timer is disabled;
 * this needs a running event loop in its thread.
 */
#pragma once
// The platform timer over QTimer.

#include "platform/timer.h"

#include <QTimer>

namespace platform::qt {

class qt_timer final : public timer {
public:
    qt_timer();
    void set_handler(std::function<void()> handler) override;
    // On a running timer the new interval counts from this call.
    void set_interval(int milliseconds) override { timer_.setInterval(milliseconds); }
    int interval() const override { return timer_.interval(); }
    void set_enabled(bool enabled) override;
    bool enabled() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> handler_;
};

} // namespace platform::qt
