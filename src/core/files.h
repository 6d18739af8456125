#pragma once
// Writing the program's files so that a crash or a full disk never leaves a half-written
// one: every write goes to a temporary file beside the target and is renamed over it.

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
// case `path` is untouched.
bool replace_file(const std::string& path, std::string_view bytes,
                  durability when = durability::flushed);

// Text mode (LF becomes CR LF) plus replace_file.
bool write_text_file(const std::string& path, std::string_view text,
                     durability when = durability::flushed);

// The tree in text mode, indented by four blanks, through write_text_file.
bool save_document(const xml::node& document, const std::string& path);

// Writes out everything waiting for the file system that holds `dir` (one flush for the
// files written with durability::deferred).
void flush_file_system(const std::string& dir);

} // namespace orvik
