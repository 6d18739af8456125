#include "core/files.h"

#include "xml/node.h"
#include "xml/text.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orvik {
namespace {

// Closes the descriptor on early returns. Code that calls close itself to see the result must set
// fd to -1 afterwards, or the destructor would close the same number again, which another thread
// may have been given meanwhile.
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
        // write may take fewer bytes than asked: when 4 of 10 are written, the next round starts
        // at the fifth byte with 6 left.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// is_temporary_name and remove_stale_temporaries spell out the same marker and six characters, so
// a change here has to be made there too.
constexpr std::string_view temporary_suffix = ".tmp-XXXXXX";

// A symbolic link's target, where replace_file writes; otherwise the path itself.
std::string resolved_target(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        if (char resolved[PATH_MAX]; ::realpath(path.c_str(), resolved))
            return resolved;
    // A dangling link ends here as well, since realpath fails on it.
    return path;
}

// The bytes written by `write`, which gets the temporary file, in a temporary file beside
// the target of `path`.
template <class Write>
written_aside write_temporary(const std::string& path, Write write, durability when) {
    // Write through a symbolic link to the file it names, and keep its permissions. Only a
    // link needs resolving: renaming through linked directories reaches the same file.
    std::string target = path;
    // Applies to a new file, and to a link whose target cannot be examined.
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

    // The temporary file shares the target's directory because rename cannot move a file across
    // file systems.
    std::string temporary = target + std::string(temporary_suffix);
    fd_owner out{::mkstemp(temporary.data())};
    if (out.fd < 0)
        return {"", std::move(target)};
    // The first step that failed says why; the clean-up after it must not change errno.
    int error = 0;
    // mkstemp creates the file with mode 0600, so fchmod has to set the wanted permissions; unlike
    // open's mode, they are not cut down by the umask. The chain stops at the first failing step,
    // which leaves that step's errno to be saved.
    const bool written = write(out.fd) && ::fchmod(out.fd, mode) == 0 &&
                         (when == durability::deferred || ::fsync(out.fd) == 0);
    if (!written)
        error = errno;
    // close can report a write error that came late, so its result counts too. Its errno is taken
    // only when the steps before it succeeded.
    const bool closed = ::close(out.fd) == 0;
    out.fd = -1;
    if (written && !closed)
        error = errno;
    if (!written || !closed || error != 0) {
        ::unlink(temporary.c_str());
        // EIO stands in when a step failed without setting errno, so that a failure is never
        // reported with errno 0.
        errno = error != 0 ? error : EIO;
        return {"", std::move(target)};
    }
    return {std::move(temporary), std::move(target)};
}

// replace_file with the bytes written by `write`.
template <class Write>
bool replace_file_with(const std::string& path, Write write, durability when) {
    // The empty name is checked first: a rename attempted after a failed write would overwrite the
    // errno that explains it.
    const written_aside file = write_temporary(path, write, when);
    return !file.temporary.empty() && put_in_place(file);
}

} // namespace

written_aside write_aside(const std::string& path, std::string_view bytes) {
    return write_temporary(
        path, [&](int fd) { return write_all(fd, bytes); }, durability::deferred);
}

bool put_in_place(const written_aside& file) {
    if (::rename(file.temporary.c_str(), file.target.c_str()) == 0)
        return true;
    const int error = errno;
    ::unlink(file.temporary.c_str());
    errno = error;
    return false;
}

void discard(const written_aside& file) {
    if (!file.temporary.empty())
        ::unlink(file.temporary.c_str());
}

bool replace_file(const std::string& path, std::string_view bytes, durability when) {
    return replace_file_with(
        path, [&](int fd) { return write_all(fd, bytes); }, when);
}

bool replace_file_in_pieces(const std::string& path,
                            const std::function<bool(std::string&)>& next_piece, durability when) {
    return replace_file_with(
        path,
        [&](int fd) {
            std::string piece;
            // False from next_piece means the end, not an error: what was written so far is put in
            // place, and no pieces at all give an empty file. An empty piece writes nothing and
            // the loop goes on.
            while (next_piece(piece))
                if (!write_all(fd, piece))
                    return false;
            return true;
        },
        when);
}

bool write_text_file(const std::string& path, std::string_view text, durability when) {
    return replace_file(path, xml::to_text_mode(text), when);
}

bool save_document(const xml::node& document, const std::string& path) {
    return write_text_file(path, document.to_string("    ", ""));
}

namespace {

// Removes the regular files of `dir` whose names `matches` accepts and that were written at
// least `settle` ago; links are left alone.
template <class Matches>
void remove_settled_files(const std::filesystem::path& dir, Matches matches,
                          std::chrono::seconds settle) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Taken once before the loop, so a file written while it runs has a negative age and stays.
    // With `settle` at 60 seconds, an age of 59 keeps a file and 60 removes it.
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator entry(dir, error), end; !error && entry != end;
         entry.increment(error)) {
        // is_regular_file follows links, so a link to a regular file passes it and needs the check
        // of its own.
        if (!matches(entry->path().filename().string()) || !entry->is_regular_file(error) ||
            entry->is_symlink(error))
            continue;
        const auto written = entry->last_write_time(error);
        if (!error && now - written >= settle)
            fs::remove(entry->path(), error);
        error.clear();
    }
}

bool is_temporary_name(std::string_view name) {
    // mkstemp's six characters come from letters and digits.
    constexpr std::string_view marker = ".tmp-";
    constexpr size_t random_size = 6;
    if (name.size() <= marker.size() + random_size)
        return false;
    // For "feeds.opml.tmp-Ab12Cd", 21 characters long, the marker must start at 21 - 6 - 5 = 10.
    // The length check above keeps this from wrapping below zero and demands at least one
    // character before the marker.
    const size_t at = name.size() - random_size - marker.size();
    if (name.substr(at, marker.size()) != marker)
        return false;
    for (const char c : name.substr(name.size() - random_size))
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

} // namespace

void remove_stale_temporaries(const std::string& path, std::chrono::seconds settle) {
    namespace fs = std::filesystem;
    const fs::path target = resolved_target(path);
    // Saves write beside the file a link names, so the leftovers carry the target's name and lie
    // in its directory, not the link's.
    const std::string prefix = target.filename().string() + ".tmp-";
    const size_t name_size = prefix.size() + 6; // mkstemp's six characters
    // A bare file name has an empty parent, which cannot be opened as a directory.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    remove_settled_files(
        dir,
        [&](const std::string& name) {
            return name.size() == name_size && name.starts_with(prefix);
        },
        settle);
}

void remove_stale_temporaries_in(const std::string& dir, std::chrono::seconds settle) {
    remove_settled_files(dir, is_temporary_name, settle);
}

int write_error_in(const std::string& dir) {
    // One byte really written: a full disk refuses it where an empty file would pass.
    const auto try_write = [](int fd) {
        const char byte = 0;
        return ::write(fd, &byte, 1) == 1 ? 0 : errno;
    };
    // O_TMPFILE makes a file without a name, which the kernel frees when the descriptor is closed.
    fd_owner file{::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)};
    if (file.fd >= 0)
        return try_write(file.fd);
    // A file system without unnamed files gets a named one, removed at once.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    std::string path = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + ".write-test-XXXXXX";
    file.fd = ::mkstemp(path.data());
    if (file.fd < 0)
        return errno;
    ::unlink(path.c_str());
    // The file is already unlinked but stays writable through its descriptor, so even a process
    // killed here leaves no name behind.
    return try_write(file.fd);
}

state_file read_state_file(const std::string& path, std::size_t max_bytes) {
    state_file file;
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    fd_owner in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (in.fd < 0) {
        struct stat link {};
        if (errno == ELOOP)
            file.status = state_file_status::broken_link;
        else if (errno == ENOENT)
            file.status = ::lstat(path.c_str(), &link) == 0 ? state_file_status::broken_link
                                                            : state_file_status::missing;
        else
            file.status = state_file_status::unreadable;
        return file;
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) {
        file.status = state_file_status::unreadable;
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.status = state_file_status::not_regular;
        return file;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        file.status = state_file_status::too_large;
        return file;
    }
    // Read to the bound, not to the size claimed: the file may grow meanwhile.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file.status = state_file_status::unreadable;
            return file;
        }
        if (got == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(got) > max_bytes) {
            file.status = state_file_status::too_large;
            return file;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    file.status = state_file_status::read;
    file.bytes = std::move(bytes);
    return file;
}

std::optional<std::string> keep_damaged_copy(const std::string& path) {
    const std::string source = resolved_target(path);
    // Only a regular file has bytes to keep; a FIFO would hold the copy up for ever.
    constexpr std::size_t largest_copy = std::size_t{1} << 30;
    state_file original = read_state_file(source, largest_copy);
    std::string& bytes = original.bytes;
    struct stat info {};
    if (original.status != state_file_status::read || ::stat(source.c_str(), &info) != 0)
        return std::nullopt;
    for (int number = 1; number < 1000; ++number) {
        std::string copy = source + ".damaged";
        if (number > 1)
            copy += '-' + std::to_string(number);
        std::string existing;
        if (xml::read_file(copy, existing)) {
            if (existing == bytes)
                return copy;
            continue;
        }
        // A new file of its own: O_EXCL never replaces a copy made meanwhile.
        fd_owner out{
            ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777)};
        if (out.fd < 0)
            return std::nullopt;
        const bool written = write_all(out.fd, bytes) && ::fsync(out.fd) == 0;
        const bool closed = ::close(out.fd) == 0;
        out.fd = -1;
        if (written && closed)
            return copy;
        ::unlink(copy.c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

bool keep_before_replacing(read_report& report, const std::string& path) {
    if (!report.needs_copy() || !report.copy.empty())
        return true;
    // A file removed meanwhile has nothing left to keep.
    if (struct stat info{}; ::stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return true;
    // A failed attempt leaves the field empty, so the next call tries again; a path stored here
    // makes later calls return true at once.
    report.copy = keep_damaged_copy(path).value_or("");
    return !report.copy.empty();
}

void flush_file_systems(const std::string& dir, const std::string& other_dir) {
    flush_file_system(dir);
    struct stat one {
    }, other{};
    // Equal device numbers mean the first flush covered both directories. When either stat fails
    // this is unknown, and the second directory is flushed as well.
    if (other_dir != dir && (::stat(dir.c_str(), &one) != 0 ||
                             ::stat(other_dir.c_str(), &other) != 0 || one.st_dev != other.st_dev))
        flush_file_system(other_dir);
}

void flush_file_system(const std::string& dir) {
    // syncfs accepts a descriptor of anything on the file system, so opening the directory is
    // enough.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

} // namespace orvik
