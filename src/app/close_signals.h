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
    // any received since install(). Before it, every open modal dialog is answered as
    // Escape would answer it (a message box's caller sees "cancel"), and so is every one
    // shown later while this object lives; open menus are closed. Each runs an event loop
    // of its own, which would keep the program going after its window closed.
    explicit close_signals(std::function<void()> close, QObject* parent = nullptr);

private:
    void reject_modal_dialogs();

    std::function<void()> close_;
    QSocketNotifier* notifier_ = nullptr;
    QObject* rejecter_ = nullptr;
};

} // namespace orvik
