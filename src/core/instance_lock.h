#pragma once
// One running program per program directory: two would overwrite each other's feed list
// and settings. The lock is a file in the directory locked with flock, so the kernel
// releases it when the process ends in any way, a crash included.

#include <string>

namespace orvik {

class instance_lock {
public:
    enum class state {
        acquired,    // this process owns the directory until the lock is destroyed
        in_use,      // another process owns it
        unavailable, // the lock file cannot be made (a read-only directory): nothing to guard
    };

    // Creates the directory when missing and tries to lock it; never waits.
    explicit instance_lock(const std::string& program_dir);
    ~instance_lock();
    instance_lock(const instance_lock&) = delete;
    instance_lock& operator=(const instance_lock&) = delete;

    state status() const { return state_; }

private:
    int descriptor_ = -1;
    state state_ = state::unavailable;
};

} // namespace orvik
