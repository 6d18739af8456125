#pragma once
// Whether the machine is online, for the scheduler. Where the platform cannot tell, the
// answer is "connected".

namespace platform {

class connection_check {
public:
    virtual ~connection_check() = default;
    virtual bool connected() const = 0;
};

class always_connected final : public connection_check {
public:
    bool connected() const override { return true; }
};

} // namespace platform
