#pragma once
// Writing the program's files so that a crash or a full disk never leaves a half-written
// one: every write goes to a temporary file beside the target and is renamed over it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

namespace xml {
class node;
}

// Whether replace_file waits for the bytes to reach the disk before renaming (flushed), or
// leaves that to a caller that writes many files and flushes them at once (deferred).
enum class durability { flushed, deferred };

// Writes `bytes` to a temporary file beside `path` and renames it over `path`. Follows a
// symbolic link and keeps the target's permissions. False when any step failed, in which
// case `path` is untouched and errno says why.
bool replace_file(const std::string& path, std::string_view bytes,
                  durability when = durability::flushed);

// replace_file in two halves, for a caller that writes many files, flushes them all at once
// and only then puts them in place: a crash never shows a file whose bytes are not on the
// disk yet. The first half writes the bytes to a temporary file beside `path` (beside the
// file a symbolic link names) without flushing them.
struct written_aside {
    std::string temporary; // "" when the write failed (errno says why)
    std::string target;
};
written_aside write_aside(const std::string& path, std::string_view bytes);
// The second half, once the bytes are flushed: renames the temporary file over its target.
// False when that failed (errno says why); the temporary file is gone either way.
bool put_in_place(const written_aside& file);
// Removes the temporary file of a write that will not be put in place.
void discard(const written_aside& file);

// replace_file for bytes made a piece at a time: `next_piece` replaces its argument with the
// next piece, or returns false when there are no more.
bool replace_file_in_pieces(const std::string& path,
                            const std::function<bool(std::string&)>& next_piece,
                            durability when = durability::flushed);

// Text mode (LF becomes CR LF) plus replace_file.
bool write_text_file(const std::string& path, std::string_view text,
                     durability when = durability::flushed);

// The tree in text mode, indented by four blanks, through write_text_file.
bool save_document(const xml::node& document, const std::string& path);

// Removes the temporary files that replace_file leaves beside `path` when a save is killed
// half-way. Those written less than `settle` ago are left: another instance of the program
// may be saving right now.
void remove_stale_temporaries(const std::string& path,
                              std::chrono::seconds settle = std::chrono::seconds(60));

// remove_stale_temporaries for every file of `dir`: removes what replace_file left there
// ("<name>.tmp-" and mkstemp's six letters or digits, nothing else) when older than `settle`.
void remove_stale_temporaries_in(const std::string& dir, std::chrono::seconds settle);

// Whether a file can be written into `dir` now: 0, or the errno that stops it (EACCES, EROFS,
// ENOSPC, ENOTDIR...). Leaves nothing behind.
int write_error_in(const std::string& dir);

// How read_state_file found the file in a path's place.
enum class state_file_status {
    read,        // a regular file (or a link to one), read whole
    missing,     // nothing there
    not_regular, // a directory, FIFO, device or socket: never opened for reading
    broken_link, // a symbolic link to nothing, or a loop of links
    too_large,   // more than the bound: not read
    unreadable,  // there, but opening or reading failed (errno said why)
};

struct state_file {
    state_file_status status = state_file_status::missing;
    std::string bytes; // only when read
};

// Reads a file the program keeps its state in, only when it is a regular file of at most
// `max_bytes`: a FIFO, a device or a link to one never holds the caller up.
state_file read_state_file(const std::string& path, std::size_t max_bytes);

// Keeps the bytes of a file that could not be read whole before anything is saved over
// it: copies `path` to "<path>.damaged" ("<path>.damaged-2", -3, ... when that holds other
// bytes) with the file's permissions. The copy's path (an existing one with the same
// bytes counts), or nothing when no copy could be made.
std::optional<std::string> keep_damaged_copy(const std::string& path);

// How a file the program keeps (feed list, links, settings) was read at its last load.
enum class file_reading {
    missing,     // not there or not readable
    whole,       // read whole
    damaged,     // read as far as it goes
    unsupported, // in an encoding the program does not read: nothing taken from it
    too_deep,    // nested deeper than the program builds: nothing taken from it
    not_a_file,  // a special file, a broken link or too large: nothing taken, nothing
                 // written over it
};

struct read_report {
    file_reading how = file_reading::missing;
    // Where the file's bytes were kept for the user; "" while no copy could be made.
    std::string copy;

    bool needs_copy() const {
        return how == file_reading::damaged || how == file_reading::unsupported ||
               how == file_reading::too_deep;
    }
};

// Makes the copy a damaged or unsupported file needs (keep_damaged_copy) unless it has one.
// False when the file needs a copy and none could be made: nothing may replace it then.
bool keep_before_replacing(read_report& report, const std::string& path);

// Writes out everything waiting for the file system that holds `dir` (one flush for the
// files written with durability::deferred).
void flush_file_system(const std::string& dir);
// flush_file_system for two directories, once when one file system holds both.
void flush_file_systems(const std::string& dir, const std::string& other_dir);

} // namespace orvik
