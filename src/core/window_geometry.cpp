/*
 * Keeps one byte string in the file window.geometry of the program directory, read and replaced
 * whole, without looking at its content.
 */
#include "core/window_geometry.h"

#include "core/files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace orvik {

namespace {

std::string geometry_file(const std::string& program_dir) {
    return (std::filesystem::path(program_dir) / "window.geometry").string();
}

} // namespace

std::string load_window_geometry(const std::string& program_dir) {
    std::ifstream file(geometry_file(program_dir), std::ios::binary);
    // A file that cannot be opened yields no characters, so the result is then empty.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool save_window_geometry(const std::string& program_dir, std::string_view bytes) {
    return replace_file(geometry_file(program_dir), bytes);
}

} // namespace orvik
