#pragma once
// The main window's size and place between runs: the toolkit's own bytes, kept in a file
// of their own beside settings.xml, so that the settings file stays the one other
// versions of the program read and write. Main thread only.

#include <string>
#include <string_view>

namespace orvik {

// The bytes last saved in `program_dir`; empty when there are none.
std::string load_window_geometry(const std::string& program_dir);

// Replaces the saved bytes (atomically). False when the file could not be written.
bool save_window_geometry(const std::string& program_dir, std::string_view bytes);

} // namespace orvik
