#pragma once
// Runs work on the main thread. Download workers change what the user sees only through
// it, with a synchronous call, as the main window's handlers expect.

#include <functional>

namespace platform {

class main_thread_dispatcher {
public:
    virtual ~main_thread_dispatcher() = default;
    // Runs `work` on the main thread and returns when it has run. Called on the main
    // thread itself, it runs `work` at once. The caller must hold no lock that the main
    // thread may wait for.
    virtual void call(const std::function<void()>& work) = 0;
    // Has `work` run on the main thread later and returns at once; from any thread, the
    // main thread included. Work still queued when the dispatcher goes is dropped.
    virtual void post(std::function<void()> work) = 0;
    virtual bool on_main_thread() const = 0;
    // Has the main thread look again at what it waits for (a worker ended, say); from any
    // thread. An event loop looks anyway.
    virtual void wake() {}
};

} // namespace platform
