#pragma once
// A repeating timer on the main thread, as the scheduler uses it.

#include <functional>
#include <memory>

namespace platform {

class timer {
public:
    virtual ~timer() = default;
    virtual void set_handler(std::function<void()> handler) = 0;
    virtual void set_interval(int milliseconds) = 0;
    virtual int interval() const = 0;
    virtual void set_enabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
};

} // namespace platform
