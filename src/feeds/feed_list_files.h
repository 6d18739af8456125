#pragma once
// The feed list's part of the main window's start and end: each function is one step,
// called in one line. Main thread only.

#include "feeds/opml2tree.h"
#include "platform/tree_view.h"

#include <string>
#include <vector>

namespace orvik {

class settings;

// On the first start: renames "sample.opml" to "feeds.opml" in `directory` when only the
// former exists. True when it renamed.
bool adopt_sample_list(const std::string& directory);

// The file to load: the first command-line argument (the program name not counted) when
// there is one, as given; otherwise `feeds_file_name`, which becomes `paths.opml.file` when
// `paths.opml.default` is false, below `program_dir` when it is relative.
std::string feed_list_path(const std::vector<std::string>& arguments, const settings& app_settings,
                           std::string& feeds_file_name, const std::string& program_dir);

// Removes the temporaries a killed save left beside the file, loads the list, attaches the
// tree, fills it (captions without counters) and restores the folders' open state. False
// when the file could not be read whole; the tree then shows every outline still whole in
// it (nothing for a missing file) and a copy of the file is kept beside it.
bool open_feed_list(opml2tree& list, platform::tree_view& tree, const std::string& path);

// The whole start of the feed list: feed_list_path, then open_feed_list.
bool open_feed_list_at_start(opml2tree& feed_list, platform::tree_view& tree,
                             const std::vector<std::string>& arguments,
                             const settings& app_settings, std::string& feeds_file_name,
                             const std::string& program_dir);

// Removes the temporaries a killed save left beside the file and loads the saved links
// (`links_file_name` below `program_dir` when relative); their tree is attached later by
// the links window. A file not read whole is copied beside itself.
bool load_link_list(opml2tree& link_list, const std::string& links_file_name,
                    const std::string& program_dir);

// Saves the list to its own file in the windows-1251 form when it is modified. True when
// there was nothing to save or the save worked; the flag stays set otherwise.
bool save_if_modified(opml2tree& list);

} // namespace orvik
