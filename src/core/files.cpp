#include "core/files.h"

#include "xml/node.h"
#include "xml/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik {
namespace {

struct fd_owner {
    int fd = -1;
    ~fd_owner() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

bool replace_file(const std::string& path, std::string_view bytes, durability when) {
    // Write through a symbolic link to the file it names, and keep its permissions. Only a
    // link needs resolving: renaming through linked directories reaches the same file.
    std::string target = path;
    mode_t mode = 0644;
    if (struct stat info; ::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            if (char resolved[PATH_MAX]; ::realpath(path.c_str(), resolved))
                target = resolved;
            if (::stat(target.c_str(), &info) == 0)
                mode = info.st_mode & 07777;
        } else {
            mode = info.st_mode & 07777;
        }
    }

    std::string temporary = target + ".tmp-XXXXXX";
    fd_owner out{::mkstemp(temporary.data())};
    if (out.fd < 0)
        return false;
    const bool written = write_all(out.fd, bytes) && ::fchmod(out.fd, mode) == 0 &&
                         (when == durability::deferred || ::fsync(out.fd) == 0);
    const bool closed = ::close(out.fd) == 0;
    out.fd = -1;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool write_text_file(const std::string& path, std::string_view text, durability when) {
    return replace_file(path, xml::to_text_mode(text), when);
}

bool save_document(const xml::node& document, const std::string& path) {
    return write_text_file(path, document.to_string("    ", ""));
}

void flush_file_system(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

} // namespace orvik
