#include "core/instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace orvik {

instance_lock::instance_lock(const std::string& program_dir) {
    std::error_code ignored;
    std::filesystem::create_directories(program_dir, ignored);
    const std::string path = (std::filesystem::path(program_dir) / "orvik-rss.lock").string();
    descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor_ < 0)
        return;
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) {
        state_ = state::acquired;
        return;
    }
    state_ = errno == EWOULDBLOCK ? state::in_use : state::unavailable;
    ::close(descriptor_);
    descriptor_ = -1;
}

instance_lock::~instance_lock() {
    // Closing the descriptor releases the lock; the file stays, so that no process can
    // lock a file that another is about to unlink.
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

} // namespace orvik
