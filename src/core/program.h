#pragma once
// The program-wide objects and the start-up and shutdown steps that concern the
// working directories and the settings. The session owns one `program_objects` for the
// whole run; its constructor calls, in this order:
//
//     set_program_dirs(objects, program_dir);
//     load_settings(objects);
//     const document_dirs documents = chosen_document_dirs(objects);
//     create_working_dirs(objects, documents);
//     // (worker count and time of the pool)
//     read_page_style(objects);
//
// The news list calls apply_default_list_colors when it paints its rows. At shutdown the
// window stores the pane sizes and (store_column_widths) the column widths, then calls
// save_settings(objects); the options dialog saves with it too. Destroying the objects
// saves the settings once more when a value changed since. All of it runs on the main
// thread.

#include "core/locking.h"
#include "core/setting_table.h"

#include <span>
#include <string>

namespace orvik {

struct program_objects {
    std::string feeds_file_name = default_of(&settings::paths_opml_file);
    std::string settings_file_name = "settings.xml";
    std::string links_file_name = "links.opml";

    sh_lock_ptr<settings> app_settings{new settings};

    // Each ends in "/" once set. The feeds and pages directories are not here: they can
    // change while the program runs, and the session keeps them in one place.
    std::string program_dir;
    std::string css_dir;
    std::string templates_dir;

    // The user's style sheet text, each line ended by a line feed.
    std::string page_style;
};

// The directory of the running executable with a trailing "/", from /proc/self/exe;
// "" when it cannot be found.
std::string executable_dir();

// $ORVIK_HOME when set and not empty (a "/" is added when missing); for an installed
// program (its files in ../share/orvik-rss/ beside its own directory) the user's data
// directory, $XDG_DATA_HOME/orvik-rss/ or ~/.local/share/orvik-rss/; otherwise
// executable_dir(), as when started from the build tree.
std::string find_program_dir();
std::string find_program_dir(const std::string& executable_dir);

// The installed program's own files (templates, css, help, the sample list) below the
// prefix's share/, or empty when the program runs from where it was built.
std::string installed_data_dir(const std::string& executable_dir);

// The help pages: the program directory's help/, or, where that has none (a program
// directory named by ORVIK_HOME), the one beside the program or of its installation.
std::string find_help_dir(const std::string& program_dir);

// Copies into `program_dir` every file of `data_dir` it does not have yet, so that a user's
// changes are never overwritten; the sample list only while there is no feed list.
// Failures are left for the first use to meet.
void provide_program_files(const std::string& data_dir, const std::string& program_dir);

// A file or directory the program names: `name` itself when it is empty or absolute,
// otherwise below `program_dir`, whatever the current directory is.
std::string program_path(const std::string& program_dir, const std::string& name);

// program_dir and the two working directories below it that do not move: css/, templates/.
void set_program_dirs(program_objects& objects, const std::string& program_dir);

// Where the downloaded documents and the pages made from them are kept; each ends in "/".
struct document_dirs {
    std::string feeds;
    std::string pages;
};

// Loads program_dir + settings_file_name after removing the temporaries a killed save left
// beside it; a missing or broken file leaves the defaults. Each value the settings rejected
// is logged on standard error.
void load_settings(program_objects& objects);

// rss/ and html/ below the program directory, each replaced by a directory chosen in the
// settings (its `default` flag false and the directory not empty; a relative one below the
// program directory).
document_dirs chosen_document_dirs(const program_objects& objects);

// Creates the css and templates directories and those of `documents` (with missing
// parents) that do not exist yet; failures are left for the first use to meet.
void create_working_dirs(const program_objects& objects, const document_dirs& documents);

// With styles enabled, appends every line of the style file (program_path) to page_style, each
// ended by a line feed. A file that cannot be read adds nothing.
void read_page_style(program_objects& objects);
// Appends every line of the style sheet at `path` to `style`, each ended by a line feed.
// False, adding nothing, when the file cannot be read.
bool append_page_style(std::string& style, const std::string& path);

// Rows of the news list need a colour: an unchosen (0) light colour becomes
// `system_window`, an unchosen dark colour default_dark_row_color.
void apply_default_list_colors(settings& values, color system_window = system_window_color);

// Stores the widths of the news list's optional columns, which stand after the title
// in the order author, category, date, less the invisible ones; `column_widths` holds
// the width of every column of the list, the title's first.
void store_column_widths(settings& values, std::span<const int> column_widths);

// Saves the settings when a value changed. False when the file could not be written.
bool save_settings(program_objects& objects);

} // namespace orvik
