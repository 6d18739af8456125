/*
 * Settles where the program's files live, then loads, applies and saves the settings kept there.
 * Directories carry a trailing slash because file names are joined to them by plain concatenation.
 * set_program_dirs has to run before load_settings, which builds its path from program_dir, and
 * chosen_document_dirs and read_page_style depend on the settings already loaded.
 * installed_data_dir tells an installed program from one that keeps its files beside the
 * executable.
 */
#include "core/program.h"

#include "core/files.h"
#include "xml/text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace orvik {

namespace {

// An empty directory stays empty, since adding the slash would turn "unknown" into the root
// directory.
std::string with_trailing_slash(std::string dir) {
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace

std::string executable_dir() {
    std::error_code error;
    // The kernel keeps this link to the running binary, so the result does not depend on the
    // working directory or on how the program was started.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.has_parent_path())
        return {};
    return with_trailing_slash(executable.parent_path().string());
}

std::string find_program_dir() {
    return find_program_dir(executable_dir());
}

// ORVIK_HOME wins over everything. Without installed data the executable's own directory is used;
// otherwise the files go to the user's data directory, so a binary in /usr/bin/ with
// /usr/share/orvik-rss present does not write beside itself.
std::string find_program_dir(const std::string& executable_dir) {
    if (const char* home = std::getenv("ORVIK_HOME"); home && *home)
        return with_trailing_slash(home);
    if (installed_data_dir(executable_dir).empty())
        return executable_dir;
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return with_trailing_slash(data) + "orvik-rss/";
    const char* home = std::getenv("HOME");
    return with_trailing_slash(home && *home ? home : "/tmp") + ".local/share/orvik-rss/";
}

std::string installed_data_dir(const std::string& executable_dir) {
    if (executable_dir.empty())
        return {};
    std::error_code error;
    // The argument must end in a slash, because the first parent_path only strips it: "/usr/bin/"
    // becomes "/usr/bin", then "/usr", giving "/usr/share/orvik-rss". Without the slash the search
    // would start one level too high.
    const auto data =
        std::filesystem::path(executable_dir).parent_path().parent_path() / "share" / "orvik-rss";
    if (!std::filesystem::is_directory(data, error))
        return {};
    return with_trailing_slash(data.lexically_normal().string());
}

std::string find_help_dir(const std::string& program_dir) {
    std::error_code error;
    const std::string own = executable_dir();
    // The order gives help in the program directory precedence over help beside the executable,
    // and that over the installed one.
    for (const std::string& dir : {program_dir, own, installed_data_dir(own)})
        if (!dir.empty() && std::filesystem::is_regular_file(dir + "help/index.html", error))
            return dir + "help/";
    // Returned even though no index was found there, so callers get a path that may not exist.
    return program_dir + "help/";
}

void provide_program_files(const std::string& data_dir, const std::string& program_dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(data_dir, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path target = fs::path(program_dir) / fs::relative(entry->path(), data_dir);
        // Kept apart from `error`, which the loop condition reads: one failed copy must not end
        // the walk.
        std::error_code ignored;
        // The sample list is only for a directory that has no feed list yet.
        if (target.filename() == "sample.opml" &&
            fs::exists(fs::path(program_dir) / "feeds.opml", ignored))
            continue;
        // A directory is visited before its contents, so parents exist by the time files are
        // copied. Files already there are left alone, which keeps the user's changes.
        if (entry->is_directory(ignored))
            fs::create_directories(target, ignored);
        else if (!fs::exists(target, ignored))
            fs::copy_file(entry->path(), target, ignored);
    }
}

std::string program_path(const std::string& program_dir, const std::string& name) {
    // An empty name stays empty; joined to the directory it would name the directory itself.
    if (name.empty() || std::filesystem::path(name).is_absolute())
        return name;
    return (std::filesystem::path(program_dir) / name).string();
}

void set_program_dirs(program_objects& objects, const std::string& program_dir) {
    objects.program_dir = with_trailing_slash(program_dir);
    objects.css_dir = objects.program_dir + "css/";
    objects.templates_dir = objects.program_dir + "templates/";
}

void load_settings(program_objects& objects) {
    const std::string path = objects.program_dir + objects.settings_file_name;
    // Clears what a killed save of the settings left behind; temporaries less than a minute old
    // stay.
    remove_stale_temporaries(path);
    settings& values = *objects.app_settings.get();
    values.load(path);
    for (const std::string& rejected : values.rejected_values())
        std::fprintf(stderr, "%s: %s is not usable; the default is used\n", path.c_str(),
                     rejected.c_str());
}

// Callers append file names to these directories, so a chosen directory without its
// trailing "/" still has to name the directory itself.
document_dirs chosen_document_dirs(const program_objects& objects) {
    const settings& values = *objects.app_settings.get();
    document_dirs dirs{objects.program_dir + "rss/", objects.program_dir + "html/"};
    // The default flag wins even when a directory is stored. With program directory "/data/", a
    // chosen "news" gives "/data/news/", while an absolute choice is used as it is.
    if (!values.paths_rss_default && !values.paths_rss_dir.empty())
        dirs.feeds = with_trailing_slash(program_path(objects.program_dir, values.paths_rss_dir));
    if (!values.paths_html_default && !values.paths_html_dir.empty())
        dirs.pages = with_trailing_slash(program_path(objects.program_dir, values.paths_html_dir));
    return dirs;
}

void create_working_dirs(const program_objects& objects, const document_dirs& documents) {
    for (const std::string* dir :
         {&documents.feeds, &documents.pages, &objects.css_dir, &objects.templates_dir}) {
        std::error_code ignored;
        // A directory that cannot be made is not reported and does not keep the others from being
        // tried.
        if (!dir->empty() && !std::filesystem::exists(*dir, ignored))
            std::filesystem::create_directories(*dir, ignored);
    }
}

void read_page_style(program_objects& objects) {
    const settings& values = *objects.app_settings.get();
    if (!values.styles_enabled)
        return;
    // The text is added to what page_style already holds, so a second call would add it twice. An
    // unreadable file leaves the style unchanged.
    append_page_style(objects.page_style, program_path(objects.program_dir, values.styles_file));
}

bool append_page_style(std::string& style, const std::string& path) {
    std::string text;
    if (!orvik::xml::read_text_file(path, text))
        return false;
    style += text;
    // Whatever is appended next then starts on a line of its own.
    if (!text.empty() && text.back() != '\n')
        style += '\n';
    return true;
}

void apply_default_list_colors(settings& values, color system_window) {
    // Zero counts as no color set; other values are kept.
    if (values.windows_news_list_color_light == 0)
        values.windows_news_list_color_light = system_window;
    if (values.windows_news_list_color_dark == 0)
        values.windows_news_list_color_dark = default_dark_row_color;
}

void store_column_widths(settings& values, std::span<const int> column_widths) {
    const std::pair<bool, std::int32_t*> optional_columns[] = {
        {values.windows_news_list_columns_author_visible,
         &values.windows_news_list_columns_author_width},
        {values.windows_news_list_columns_category_visible,
         &values.windows_news_list_columns_category_width},
        {values.windows_news_list_columns_date_visible,
         &values.windows_news_list_columns_date_width},
    };
    // The first width belongs to no optional column and is skipped. Hidden columns take up no
    // position: with the author hidden and widths 300, 80, 120, category gets 80 and date 120,
    // while the author's stored width stays.
    size_t position = 1;
    for (const auto& [visible, width] : optional_columns) {
        if (!visible)
            continue;
        // A list shorter than the visible columns leaves the remaining stored widths as they were.
        if (position < column_widths.size())
            *width = column_widths[position];
        ++position;
    }
}

bool save_settings(program_objects& objects) {
    // Saving trims the path fields in place, and workers read the style and template files.
    return proxy_lock_ptr<settings>(objects.app_settings)->save(false);
}

} // namespace orvik
