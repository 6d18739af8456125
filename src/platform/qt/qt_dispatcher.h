#pragma once
// The main-thread dispatcher over the Qt event loop: a blocking queued call, and a queued
// one that does not wait.

#include "platform/dispatcher.h"

#include <QObject>

namespace platform::qt {

class qt_dispatcher final : public QObject, public main_thread_dispatcher {
public:
    // Must be created on the main thread.
    qt_dispatcher();
    void call(const std::function<void()>& work) override;
    void post(std::function<void()> work) override;
    bool on_main_thread() const override;
};

} // namespace platform::qt
