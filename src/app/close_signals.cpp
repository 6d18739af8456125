#include "app/close_signals.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orvik {

namespace {

int signal_pipe[2] = {-1, -1};

extern "C" void on_close_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(signal_pipe[1], &byte, 1);
}

} // namespace

void close_signals::install() {
    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = on_close_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

namespace {

// Once the program is ending no dialog may wait for an answer: one shown from now on (the
// next start notice, a failed save's message) is rejected as soon as its loop runs.
class late_dialog_rejecter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal())
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void close_signals::reject_modal_dialogs() {
    if (!rejecter_) {
        rejecter_ = new late_dialog_rejecter(this);
        qApp->installEventFilter(rejecter_);
    }
    // A dialog that refuses to go (its close event ignored) must not hold the loop forever.
    constexpr int most = 64;
    for (int i = 0; i < most; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* modal = popup ? popup : QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && !popup)
            dialog->reject();
        else
            modal->close();
    }
}

close_signals::close_signals(std::function<void()> close, QObject* parent)
    : QObject(parent), close_(std::move(close)) {
    if (signal_pipe[0] < 0)
        return;
    notifier_ = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        // A modal dialog keeps the window from closing under it.
        reject_modal_dialogs();
        close_();
    });
}

} // namespace orvik
