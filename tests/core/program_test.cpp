/*
 * Tests how a run finds its program directory, reads its settings there, makes its working
 * directories and saves the settings again. The tests of a whole start point ORVIK_HOME at a
 * temporary directory, put a settings.xml there if the case needs one, and call start(), which
 * fills a program_objects step by step. The remaining tests call single steps with plain values.
 * The settings object saves itself when its last holder goes, so the end of a scope around
 * program_objects is a step of the test where the file is looked at afterwards.
 */
#include "core/program.h"

#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using test_support::read_bytes;
using test_support::scoped_env;
using test_support::temp_dir;
using test_support::write_bytes;

// Runs the start-up steps about directories and settings, as the session does; gives the
// feeds and pages directories.
orvik::document_dirs start(orvik::program_objects& objects) {
    // The order matters: the settings are looked for in the program directory, and the feed and
    // page directories as well as the style file are named in the settings.
    orvik::set_program_dirs(objects, orvik::find_program_dir());
    orvik::load_settings(objects);
    const orvik::document_dirs documents = orvik::chosen_document_dirs(objects);
    orvik::create_working_dirs(objects, documents);
    orvik::read_page_style(objects);
    return documents;
}

TEST(program, the_program_directory_is_the_executables_unless_orvik_home_names_another) {
    const std::string own = orvik::executable_dir();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(own + "test_core"));
    {
        scoped_env home("ORVIK_HOME", "/opt/orvik");
        EXPECT_EQ(orvik::find_program_dir(), "/opt/orvik/");
    }
    {
        // An empty ORVIK_HOME counts as none, so the search falls through to the executable's own
        // directory.
        scoped_env home("ORVIK_HOME", "");
        EXPECT_EQ(orvik::find_program_dir(), own);
    }
}

TEST(program, an_installed_program_keeps_its_files_in_the_users_data_directory) {
    temp_dir prefix;
    std::filesystem::create_directories(prefix.path() / "bin");
    // This directory beside bin is what marks a program as installed; the other tree lacks it and
    // so keeps its files next to the executable, whatever XDG_DATA_HOME says.
    std::filesystem::create_directories(prefix.path() / "share/orvik-rss");
    const std::string installed = prefix.path().string() + "/bin/";
    temp_dir built;
    const std::string from_build = built.path().string() + "/";
    struct dir_case {
        const char* name;
        const char* orvik_home;
        const char* data_home;
        const char* home;
        const std::string& executable;
        std::string expected;
    };
    // The rows go down the order of choice: ORVIK_HOME, then an absolute XDG_DATA_HOME, then
    // .local/share below HOME. "data" does not start with a slash, so with HOME as /home/u the
    // answer is /home/u/.local/share/orvik-rss/. A nullptr gives the variable no value.
    const dir_case cases[] = {
        {"ORVIK_HOME first", "/opt/orvik", "/data", "/home/u", installed, "/opt/orvik/"},
        {"XDG_DATA_HOME", nullptr, "/data", "/home/u", installed, "/data/orvik-rss/"},
        {"a relative XDG_DATA_HOME is ignored", nullptr, "data", "/home/u", installed,
         "/home/u/.local/share/orvik-rss/"},
        {"the default data directory", nullptr, nullptr, "/home/u", installed,
         "/home/u/.local/share/orvik-rss/"},
        {"the build tree", nullptr, "/data", "/home/u", from_build, from_build},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scoped_env home_dir("ORVIK_HOME", c.orvik_home);
        scoped_env data("XDG_DATA_HOME", c.data_home);
        scoped_env home("HOME", c.home);
        EXPECT_EQ(orvik::find_program_dir(c.executable), c.expected);
    }
    EXPECT_EQ(orvik::installed_data_dir(installed), prefix.path().string() + "/share/orvik-rss/");
    EXPECT_EQ(orvik::installed_data_dir(from_build), "");
}

TEST(program, the_first_start_copies_the_program_files_and_never_overwrites_the_users) {
    temp_dir data, user;
    // The user's help directory is left out, so the copy has to create it; the css directory is
    // there with a changed file that must stay.
    for (const auto& dir : {data.path() / "help", data.path() / "css", user.path() / "css"})
        std::filesystem::create_directories(dir);
    write_bytes(data.file("help/index.html"), "help");
    write_bytes(data.file("css/style.css"), "new style");
    write_bytes(data.file("sample.opml"), "<opml/>");
    write_bytes(user.file("css/style.css"), "my style");
    orvik::provide_program_files(data.path().string(), user.path().string());
    EXPECT_EQ(read_bytes(user.file("help/index.html")), "help");
    EXPECT_EQ(read_bytes(user.file("css/style.css")), "my style");
    EXPECT_EQ(read_bytes(user.file("sample.opml")), "<opml/>");

    // Once the sample became the feed list it does not come back.
    std::filesystem::rename(user.file("sample.opml"), user.file("feeds.opml"));
    // The name sample.opml is free again here, so a check for that file alone would copy it once
    // more; feeds.opml must count too.
    orvik::provide_program_files(data.path().string(), user.path().string());
    EXPECT_FALSE(std::filesystem::exists(user.file("sample.opml")));
}

TEST(program, the_help_is_the_program_directorys_or_else_the_one_beside_the_program) {
    temp_dir own, bare;
    std::filesystem::create_directories(own.path() / "help");
    write_bytes(own.file("help/index.html"), "<html/>");
    EXPECT_EQ(orvik::find_help_dir(own.path().string() + "/"), own.path().string() + "/help/");
    const std::string beside = orvik::executable_dir() + "help/";
    // The build may or may not have put a help directory beside the test program, so the expected
    // path is worked out from the disk. With no help in either place the program directory's path
    // is still the answer.
    const std::string expected =
        std::filesystem::exists(beside + "index.html") ? beside : bare.path().string() + "/help/";
    EXPECT_EQ(orvik::find_help_dir(bare.path().string() + "/"), expected);
}

TEST(program, a_first_start_creates_the_working_directories_and_a_full_settings_file) {
    temp_dir dir;
    scoped_env home("ORVIK_HOME", dir.path().c_str());
    {
        orvik::program_objects objects;
        const orvik::document_dirs documents = start(objects);
        const std::string root = dir.path().string() + "/";
        EXPECT_EQ(objects.program_dir, root);
        EXPECT_EQ(documents.feeds, root + "rss/");
        EXPECT_EQ(documents.pages, root + "html/");
        EXPECT_EQ(objects.css_dir, root + "css/");
        EXPECT_EQ(objects.templates_dir, root + "templates/");
        for (const char* name : {"rss", "html", "css", "templates"})
            EXPECT_TRUE(std::filesystem::is_directory(dir.file(name))) << name;
        // The two list colours have to be filled in before the save, or the file would differ from
        // the reference, which holds them.
        orvik::apply_default_list_colors(*objects.app_settings.get());
        EXPECT_TRUE(orvik::save_settings(objects));
    }
    EXPECT_EQ(read_bytes(dir.file("settings.xml")),
              read_bytes(test_support::data_file("settings-defaults.xml")));
}

struct path_case {
    const char* paths;     // the <paths> element stored
    const char* feeds_dir; // below the program directory unless absolute
    const char* pages_dir;
};

// A stored directory counts when its flag is false or absent and its text is not empty. "@" stands
// for an absolute path in the temporary directory: @ and @/ both come out with one closing slash,
// and a row that falls back gives rss/ or html/ below the program directory.
TEST(program, chosen_feed_and_page_directories_apply_only_when_not_default_and_not_empty) {
    temp_dir dir;
    scoped_env home("ORVIK_HOME", dir.path().c_str());
    const std::string chosen = dir.file("chosen");
    const path_case cases[] = {
        {"<rss dir=\"@\" default=\"false\" /><html dir=\"@\" default=\"false\" />", "@/", "@/"},
        {"<rss dir=\"@/\" default=\"false\" />", "@/", "html/"},
        {"<rss dir=\"@\" default=\"true\" /><html dir=\"@\" default=\"true\" />", "rss/", "html/"},
        {"<rss dir=\"\" default=\"false\" /><html dir=\"\" default=\"false\" />", "rss/", "html/"},
        {"<html dir=\"@\" />", "rss/", "@/"},
    };
    auto expand = [&](std::string text) {
        // The search starts again at the front after each replacement, so the chosen path must not
        // hold an @ itself or the loop would not end.
        for (size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, chosen);
        return text;
    };
    for (const auto& c : cases) {
        write_bytes(dir.file("settings.xml"),
                    "<settings><paths>" + expand(c.paths) + "</paths></settings>");
        orvik::program_objects objects;
        const orvik::document_dirs documents = start(objects);
        const std::string root = dir.path().string() + "/";
        auto expected = [&](const std::string& dir_text) {
            const std::string text = expand(dir_text);
            return text.front() == '/' ? text : root + text;
        };
        EXPECT_EQ(documents.feeds, expected(c.feeds_dir)) << c.paths;
        EXPECT_EQ(documents.pages, expected(c.pages_dir)) << c.paths;
        EXPECT_TRUE(std::filesystem::is_directory(documents.feeds)) << c.paths;
        EXPECT_TRUE(std::filesystem::is_directory(documents.pages)) << c.paths;
        // Removed so that the next row finds a directory there only if its own start created it.
        std::filesystem::remove_all(chosen);
    }
}

TEST(program, the_page_style_holds_each_line_of_the_style_file_ended_by_a_line_feed) {
    temp_dir dir;
    scoped_env home("ORVIK_HOME", dir.path().c_str());
    const std::string style = dir.file("user.css");
    struct style_case {
        bool enabled;
        const char* file_bytes; // nullptr: no file
        const char* expected;
    };
    // Line ends of \r\n become \n, and a last line without an end gets one: "a { }" comes out as
    // "a { }\n". An empty file, a missing one and a disabled style all give empty text.
    const style_case cases[] = {
        {true, "body { color: red }\r\na { }", "body { color: red }\na { }\n"},
        {true, "p {}\r\n", "p {}\n"},
        {true, "", ""},
        {true, nullptr, ""},
        {false, "p {}\r\n", ""},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(style);
        if (c.file_bytes)
            write_bytes(style, c.file_bytes);
        write_bytes(dir.file("settings.xml"), std::string("<settings><styles enabled=\"") +
                                                  (c.enabled ? "true" : "false") + "\" file=\"" +
                                                  style + "\" /></settings>");
        orvik::program_objects objects;
        start(objects);
        EXPECT_EQ(objects.page_style, c.expected) << (c.file_bytes ? c.file_bytes : "(none)");
    }
}

TEST(program, unchosen_list_colours_get_the_system_window_colour_and_the_dark_default) {
    orvik::settings values;
    // The second argument is the colour for the light rows; 0x123456 shows up there because the
    // light colour is still unset. The dark one comes from the program's own default.
    orvik::apply_default_list_colors(values, 0x123456);
    EXPECT_EQ(values.windows_news_list_color_light, 0x123456);
    EXPECT_EQ(values.windows_news_list_color_dark, 15793151);
    values.windows_news_list_color_light = 255;
    values.windows_news_list_color_dark = 65280;
    orvik::apply_default_list_colors(values);
    EXPECT_EQ(values.windows_news_list_color_light, 255);
    EXPECT_EQ(values.windows_news_list_color_dark, 65280);
    orvik::settings fresh;
    orvik::apply_default_list_colors(fresh);
    EXPECT_EQ(fresh.windows_news_list_color_light, -2147483643);
}

TEST(program, column_widths_are_taken_from_the_positions_of_the_visible_columns) {
    struct column_case {
        bool author, category, date;
        std::vector<int> widths; // title first
        int author_width, category_width, date_width;
    };
    // The list holds the title first and then only the visible columns in the order author,
    // category, date. In row one the category is hidden, so index 1 gives author 100 and index 2
    // gives date 180, while category keeps its default 100. In the last row the list ends after
    // index 1, so category and date keep 100 and 135.
    const column_case cases[] = {
        {true, false, true, {300, 100, 180}, 100, 100, 180},
        {false, false, true, {300, 90}, 100, 100, 90},
        {true, true, true, {300, 70, 80, 90}, 70, 80, 90},
        {false, true, false, {300, 60}, 100, 60, 135},
        {false, false, false, {300}, 100, 100, 135},
        {true, true, true, {300, 70}, 70, 100, 135}, // fewer columns than expected
    };
    for (const auto& c : cases) {
        orvik::settings values;
        values.windows_news_list_columns_author_visible = c.author;
        values.windows_news_list_columns_category_visible = c.category;
        values.windows_news_list_columns_date_visible = c.date;
        orvik::store_column_widths(values, c.widths);
        EXPECT_EQ(values.windows_news_list_columns_author_width, c.author_width);
        EXPECT_EQ(values.windows_news_list_columns_category_width, c.category_width);
        EXPECT_EQ(values.windows_news_list_columns_date_width, c.date_width);
    }
}

TEST(program, the_settings_are_saved_at_the_end_of_the_run_only_when_changed) {
    temp_dir dir;
    scoped_env home("ORVIK_HOME", dir.path().c_str());
    {
        orvik::program_objects objects;
        start(objects);
        EXPECT_TRUE(orvik::save_settings(objects));
    }
    const auto written = std::filesystem::last_write_time(dir.file("settings.xml"));
    {
        orvik::program_objects objects;
        start(objects);
        // A worker may still hold a copy when the window goes; the last one saves.
        orvik::sh_lock_ptr<orvik::settings> worker_copy = objects.app_settings;
        EXPECT_TRUE(orvik::save_settings(objects));
        // Nothing changed since the load, so save_settings reports success without touching the
        // file.
        EXPECT_EQ(std::filesystem::last_write_time(dir.file("settings.xml")), written);
        // The proxy is a temporary and holds the lock for this statement only. The change comes
        // after the explicit save, so only the settings' destructor can bring 120 to the file.
        orvik::proxy_lock_ptr<orvik::settings>(worker_copy)->windows_scale = 120;
    }
    orvik::settings reread;
    reread.load(dir.file("settings.xml"));
    EXPECT_EQ(reread.windows_scale, 120);
}

} // namespace
