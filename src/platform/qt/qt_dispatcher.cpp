#include "platform/qt/qt_dispatcher.h"

#include <QThread>

namespace platform::qt {

qt_dispatcher::qt_dispatcher() = default;

bool qt_dispatcher::on_main_thread() const {
    return QThread::currentThread() == thread();
}

void qt_dispatcher::call(const std::function<void()>& work) {
    if (on_main_thread()) {
        work();
        return;
    }
    count_blocking_call();
    QMetaObject::invokeMethod(
        const_cast<qt_dispatcher*>(this), [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void qt_dispatcher::post(std::function<void()> work) {
    QMetaObject::invokeMethod(
        this, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

} // namespace platform::qt
