#pragma once
// SIGTERM and SIGINT end the program the way a close with Alt held does, so an ended
// desktop session or a Ctrl+C in a terminal loses nothing. The handler only writes a
// byte to a pipe; the event loop notices it and runs the close on the main thread.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace orvik {

class close_signals : public QObject {
public:
    // Installs the handlers; call first thing in main, so that a signal that comes
    // while the window is being built is kept until it can be acted on.
    static void install();

    // Calls `close` on the main thread for every signal received, from now on and for
    // any received since install().
    explicit close_signals(std::function<void()> close, QObject* parent = nullptr);

    // Answers every open modal dialog as Escape would (a message box's caller sees
    // "cancel") and closes open menus. Each runs an event loop of its own, which would keep
    // the program going after its window closed.
    static void reject_modal_dialogs();

private:
    std::function<void()> close_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace orvik
