/*
 * Finds, opens and saves the program's list files. The feed list's path comes from the command
 * line, the settings or the caller's file name, in that order; opening it loads the file and then
 * shows the list in the tree. The link list is loaded the same way but gets no tree.
 */
#include "feeds/feed_list_files.h"

#include "core/files.h"
#include "core/program.h"
#include "core/settings.h"

#include <filesystem>
#include <system_error>

namespace orvik {

bool adopt_sample_list(const std::string& directory) {
    namespace fs = std::filesystem;
    const fs::path sample = fs::path(directory) / "sample.opml";
    const fs::path feeds = fs::path(directory) / "feeds.opml";
    std::error_code error;
    // If it cannot be told whether feeds.opml exists, nothing is renamed, since the rename could
    // replace the user's list.
    if (fs::exists(feeds, error) || error || !fs::exists(sample, error))
        return false;
    fs::rename(sample, feeds, error);
    return !error;
}

std::string feed_list_path(const std::vector<std::string>& arguments, const settings& app_settings,
                           std::string& feeds_file_name, const std::string& program_dir) {
    if (!arguments.empty())
        return arguments.front();
    // The caller's name is overwritten only here; a path from the command line leaves it
    // unchanged.
    if (!app_settings.paths_opml_default)
        feeds_file_name = app_settings.paths_opml_file;
    return program_path(program_dir, feeds_file_name);
}

bool open_feed_list(opml2tree& list, platform::tree_view& tree, const std::string& path) {
    remove_stale_temporaries(path);
    const bool loaded = list.load(path);
    // Done before the caller gets the list back and could save over the damaged file. A failed
    // load does not stop the steps below; it is only reported at the end.
    list.keep_copy_of_damaged_file();
    list.attach(&tree);
    list.fill();
    list.restore_expanded();
    return loaded;
}

bool open_feed_list_at_start(opml2tree& feed_list, platform::tree_view& tree,
                             const std::vector<std::string>& arguments,
                             const settings& app_settings, std::string& feeds_file_name,
                             const std::string& program_dir) {
    return open_feed_list(feed_list, tree,
                          feed_list_path(arguments, app_settings, feeds_file_name, program_dir));
}

bool load_link_list(opml2tree& link_list, const std::string& links_file_name,
                    const std::string& program_dir) {
    const std::string path = program_path(program_dir, links_file_name);
    remove_stale_temporaries(path);
    const bool loaded = link_list.load(path);
    link_list.keep_copy_of_damaged_file();
    return loaded;
}

bool save_if_modified(opml2tree& list) {
    // A write under way may have failed, which sets the flag again.
    list.finish_saving();
    // An unmodified list counts as saved without being written.
    return !list.modified() || list.save();
}

} // namespace orvik
