#include "core/settings.h"

#include "core/setting_table.h"

#include "test_support.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

using test_support::read_bytes;
using test_support::temp_dir;
using test_support::write_bytes;

// The temporary directory is declared first, because the key file and the settings path lie in it;
// it is thus also removed last. Settings objects made in a test body are gone before that, so a
// save in their destructor still finds the directory.
class settings_file : public ::testing::Test {
protected:
    temp_dir dir;
    std::shared_ptr<orvik::secret_store> secrets =
        std::make_shared<orvik::secret_store>(dir.file("keys/secret.key"));
    std::string path = dir.file("settings.xml");

    // Replaces the file and reads it with a new object. An earlier object still alive would save
    // to the same path when it goes if it has changes, so it should be saved or dropped first.
    std::unique_ptr<orvik::settings> load(const std::string& content) {
        write_bytes(path, content);
        return load_existing();
    }
    // With no file at the path the object holds the defaults. It comes as a pointer so that a test
    // can end it early with reset() and see what the destructor does.
    std::unique_ptr<orvik::settings> load_existing() {
        auto s = std::make_unique<orvik::settings>(secrets);
        s->load(path);
        return s;
    }
    std::string saved() { return read_bytes(path); }
};

TEST_F(settings_file, defaults_saved_with_the_start_colours_give_the_reference_file) {
    orvik::settings s(secrets);
    // A missing file is no failure: load() returns true and the defaults stand.
    EXPECT_TRUE(s.load(path));
    // The start-up code fills in these two colours while they are unset, so the test has to do the
    // same to get the file of a real first start.
    s.windows_news_list_color_light = orvik::system_window_color;
    s.windows_news_list_color_dark = orvik::default_dark_row_color;
    EXPECT_TRUE(s.save(false));
    EXPECT_FALSE(s.modified());
    EXPECT_EQ(saved(), read_bytes(test_support::data_file("settings-defaults.xml")));
}

// Every setting away from its default, as a user's file would hold them; the file written
// must stay what earlier versions wrote for the same values.
TEST_F(settings_file, known_values_are_written_as_the_stored_file) {
    orvik::settings s(secrets);
    s.load(path);
    s.download_threads = 7;
    s.download_time = 45000;
    s.download_user = "reader";
    s.download_auto_release = true;
    s.paths_rss_default = false;
    s.paths_rss_dir = " \"/srv/feeds/\" ";
    s.paths_html_default = false;
    s.paths_html_dir = "pages/";
    s.paths_opml_default = false;
    s.paths_opml_file = "other.opml";
    s.proxy_enabled = true;
    s.proxy_port = "3128";
    s.proxy_adress = "proxy.example";
    s.proxy_user = "gate & <keeper>";
    s.windows_scale = 125;
    s.windows_news_list_enabled = false;
    s.windows_news_list_full_screen = true;
    s.windows_news_list_height = 230;
    s.windows_news_list_htmlcolors = false;
    s.windows_news_list_sorted = true;
    s.windows_news_list_only_unread = true;
    s.windows_news_list_font_charset = 204;
    s.windows_news_list_font_color = 255;
    s.windows_news_list_font_height = -16;
    s.windows_news_list_font_name = "DejaVu Sans";
    s.windows_news_list_color_light = 16777215;
    s.windows_news_list_color_dark = 14737632;
    s.windows_news_list_columns_date_visible = false;
    s.windows_news_list_columns_date_width = 150;
    s.windows_news_list_columns_author_visible = true;
    s.windows_news_list_columns_author_width = 120;
    s.windows_news_list_columns_category_visible = true;
    s.windows_news_list_columns_category_width = 90;
    s.windows_channels_tree_width = 310;
    s.windows_channels_tree_auto_hide = true;
    s.windows_channels_tree_selected_visible = false;
    s.windows_channels_tree_font_charset = 0;
    s.windows_channels_tree_font_color = 8421504;
    s.windows_channels_tree_font_height = -11;
    s.windows_channels_tree_font_name = "Liberation Serif";
    s.windows_navigation_bar_enabled = true;
    s.windows_tool_bar_captions = false;
    s.windows_tool_bar_visible = false;
    s.styles_enabled = true;
    s.styles_file = "css/dark.css";
    s.templates_enabled = true;
    s.templates_file = "templates/dark.xml";
    s.minimization_enabled = true;
    s.tray_minimization_enabled = false;
    s.sync_enabled = true;
    s.sync_server = "http://reader.example/tt-rss/";
    s.sync_user = "reader";
    s.start_minimization_enabled = true;
    s.external_open_enabled = true;
    s.url_conversion_enabled = true;
    s.notifications_enabled = false;
    s.updating_schedule_enabled = true;
    s.updating_start_enabled = true;
    ASSERT_TRUE(s.save(false));
    EXPECT_EQ(saved(), read_bytes(test_support::data_file("settings-known-values.xml")));
}

TEST_F(settings_file, the_reference_file_loads_the_defaults_and_is_not_rewritten) {
    write_bytes(path, read_bytes(test_support::data_file("settings-defaults.xml")));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        // The scope holds three chances to write: the load, the save and the destructor. None may
        // touch a file that already says what the fields say.
        orvik::settings s(secrets);
        s.load(path);
        EXPECT_EQ(s.download_threads, 3);
        EXPECT_EQ(s.download_time, 60000);
        EXPECT_TRUE(s.paths_rss_default);
        EXPECT_EQ(s.paths_opml_file, "feeds.opml");
        EXPECT_EQ(s.windows_news_list_height, 145);
        EXPECT_EQ(s.windows_news_list_font_name, "MS Shell Dlg");
        EXPECT_EQ(s.windows_news_list_font_charset, 1);
        EXPECT_EQ(s.windows_news_list_color_light, orvik::system_window_color);
        EXPECT_EQ(s.windows_news_list_color_dark, 15793151);
        EXPECT_EQ(s.windows_channels_tree_width, 250);
        EXPECT_TRUE(s.tray_minimization_enabled);
        EXPECT_TRUE(s.save(false));
        EXPECT_FALSE(s.modified());
    } // the destructor saves once more
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A rewrite goes through a new file renamed into place.
    EXPECT_EQ(before.st_ino, after.st_ino);
    // The inode shows a replaced file and these times a file rewritten in place, so both are
    // compared.
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(settings_file, a_second_save_without_changes_leaves_the_file_alone_and_force_writes_it) {
    auto s = load_existing();
    ASSERT_TRUE(s->save(false));
    struct stat first {};
    ::stat(path.c_str(), &first);
    ASSERT_TRUE(s->save(false));
    struct stat second {};
    ::stat(path.c_str(), &second);
    EXPECT_EQ(first.st_ino, second.st_ino);
    ASSERT_TRUE(s->save(true));
    struct stat forced {};
    ::stat(path.c_str(), &forced);
    // The new file is made while the old one still exists, so their inode numbers must differ.
    EXPECT_NE(first.st_ino, forced.st_ino);
}

TEST_F(settings_file, unknown_elements_and_attributes_survive_in_their_places) {
    // The input has bare line feeds and leaves out known attributes. The save changes threads from
    // 5 to 7 in place, keeps extra behind it, and adds the missing time and auto_release after the
    // attributes that were there; the lines then end in \r\n.
    auto s = load("<settings>\n"
                  "    <mine colour=\"blue\">\n"
                  "        <deeper x=\"1\" />\n"
                  "    </mine>\n"
                  "    <download threads=\"5\" extra=\"yes\" />\n"
                  "    <windows>\n"
                  "        <news_list height=\"300\" own=\"z\" />\n"
                  "    </windows>\n"
                  "</settings>\n");
    EXPECT_EQ(s->download_threads, 5);
    EXPECT_EQ(s->windows_news_list_height, 300);
    s->download_threads = 7;
    ASSERT_TRUE(s->save(false));
    const std::string text = saved();
    // Position 0 means the file starts with this text, so the unknown element has also kept its
    // place before download.
    EXPECT_EQ(text.find("<settings>\r\n"
                        "    <mine colour=\"blue\">\r\n"
                        "        <deeper x=\"1\" />\r\n"
                        "    </mine>\r\n"
                        "    <download threads=\"7\" extra=\"yes\" time=\"60000\" "
                        "auto_release=\"false\">\r\n"),
              0u)
        << text;
    EXPECT_NE(text.find("<news_list height=\"300\" own=\"z\" enabled=\"true\""), std::string::npos)
        << text;
}

TEST_F(settings_file, the_root_element_keeps_the_name_it_was_read_with) {
    auto s = load("<options><download threads=\"4\" /></options>");
    EXPECT_EQ(s->download_threads, 4);
    ASSERT_TRUE(s->save(false));
    EXPECT_EQ(saved().rfind("<options>\r\n", 0), 0u);
}

TEST_F(settings_file, a_file_without_a_usable_root_gives_the_defaults) {
    // Empty, without markup, cut off, and with a stray byte in front: in each case the root gets
    // the name settings and the fields their defaults.
    for (const std::string content : {"", "just text", "<", "\x1a<settings/>"}) {
        auto s = load(content);
        EXPECT_EQ(s->name(), "settings") << content;
        EXPECT_EQ(s->download_threads, 3) << content;
        EXPECT_EQ(s->windows_channels_tree_width, 250) << content;
    }
}

struct stored_value_case {
    std::string stored; // the elements inside <settings>
    // Plain functions that widen a field to long let one table hold numbers and booleans; true
    // reads as 1.
    long (*field)(const orvik::settings&);
    long expected;
};

long list_height(const orvik::settings& s) {
    return s.windows_news_list_height;
}
long tree_width(const orvik::settings& s) {
    return s.windows_channels_tree_width;
}
long scale(const orvik::settings& s) {
    return s.windows_scale;
}
long wait(const orvik::settings& s) {
    return s.download_time;
}
long threads(const orvik::settings& s) {
    return s.download_threads;
}
long charset(const orvik::settings& s) {
    return s.windows_news_list_font_charset;
}
long light(const orvik::settings& s) {
    return s.windows_news_list_color_light;
}
long list_enabled(const orvik::settings& s) {
    return s.windows_news_list_enabled;
}
long captions(const orvik::settings& s) {
    return s.windows_tool_bar_captions;
}

// The rules differ by field. A height must be above 50: 50 gives 145, 51 stays. A width follows
// atol, so "400px" is 400, while threads must be a number as a whole, so " 12abc" gives 3; 32 is
// the largest count taken. A scale of 49 falls back to 100, but 0 is let through as it is. A time
// that is too large becomes the bound 3600000 and not the default. A boolean is true only for the
// exact text true.
TEST_F(settings_file, stored_values_read_with_atol_rules_clamps_and_exact_booleans) {
    const stored_value_case cases[] = {
        {"<windows><news_list height=\"20\" /></windows>", list_height, 145},
        {"<windows><news_list height=\"50\" /></windows>", list_height, 145},
        {"<windows><news_list height=\"51\" /></windows>", list_height, 51},
        {"<windows><news_list height=\"-5\" /></windows>", list_height, 145},
        {"<windows><channels_tree width=\"50\" /></windows>", tree_width, 250},
        {"<windows><channels_tree width=\"400px\" /></windows>", tree_width, 400},
        {"<download threads=\"abc\" />", threads, 3}, // the downloads' numbers are checked
        {"<download threads=\" 12abc\" />", threads, 3},
        {"<download threads=\"+4\" />", threads, 4},
        {"<download threads=\"32\" />", threads, 32}, // the options dialog's bound too
        {"<download threads=\"33\" />", threads, 3},
        {"<download threads=\"2000\" />", threads, 3},
        // Sizes and scales that would break the window for good get their defaults; a time
        // beyond an hour is an hour.
        {"<windows><news_list height=\"2147483647\" /></windows>", list_height, 145},
        {"<windows><channels_tree width=\"2147483647\" /></windows>", tree_width, 250},
        {"<windows><channels_tree width=\"4096\" /></windows>", tree_width, 4096},
        {"<windows scale=\"2147483647\" />", scale, 100},
        {"<windows scale=\"49\" />", scale, 100},
        {"<windows scale=\"300\" />", scale, 300},
        {"<windows scale=\"0\" />", scale, 0},
        {"<download time=\"2147483647\" />", wait, 3600000},
        {"<download time=\"3600000\" />", wait, 3600000},
        {"<windows><news_list><font charset=\"204\" /></news_list></windows>", charset, 204},
        {"<windows><news_list><color light=\"-2147483643\" /></news_list></windows>", light,
         -2147483643L},
        {"<windows><news_list><color light=\"16777215\" /></news_list></windows>", light, 16777215},
        {"<windows><news_list enabled=\"TRUE\" /></windows>", list_enabled, 0},
        {"<windows><news_list enabled=\"yes\" /></windows>", list_enabled, 0},
        {"<windows><news_list enabled=\"false\" /></windows>", list_enabled, 0},
        {"<windows><tool_bar captions=\"true\" /></windows>", captions, 1},
        {"<windows><tool_bar captions=\"\" /></windows>", captions, 0},
    };
    for (const auto& c : cases) {
        auto s = load("<settings>" + c.stored + "</settings>");
        EXPECT_EQ(c.field(*s), c.expected) << c.stored;
    }
}

TEST_F(settings_file, a_clamped_size_is_stored_at_the_next_save) {
    auto s = load("<settings><windows><news_list height=\"20\" /></windows></settings>");
    EXPECT_EQ(s->windows_news_list_height, 145);
    ASSERT_TRUE(s->save(false));
    // The load already put 145 in the field while the XML still had 20, so the save sees a
    // difference. height keeps its place in front, and enabled, missing before, is added behind
    // it.
    EXPECT_NE(saved().find("<news_list height=\"145\" enabled=\"true\""), std::string::npos);
    s->windows_news_list_height = 230;
    ASSERT_TRUE(s->save(false));
    EXPECT_NE(saved().find("height=\"230\""), std::string::npos);
}

struct directory_flag_case {
    const char* rss_element; // the <rss .../> element as stored, or "" for none
    bool expected_default;
    const char* saved_element;
};

TEST_F(settings_file, a_directory_default_flag_is_true_while_the_directory_is_empty) {
    // A flag left out follows the directory: true for an empty one, false for /srv/feeds/. A
    // stored false beside an empty directory is turned to true, since there is no directory to
    // use. A stored true stays even with a directory set. The last row also shows that attributes
    // keep their order.
    const directory_flag_case cases[] = {
        {"", true, "<rss dir=\"\" default=\"true\" />"},
        {"<rss dir=\"\" />", true, "<rss dir=\"\" default=\"true\" />"},
        {"<rss dir=\"\" default=\"false\" />", true, "<rss dir=\"\" default=\"true\" />"},
        {"<rss dir=\"/srv/feeds/\" />", false, "<rss dir=\"/srv/feeds/\" default=\"false\" />"},
        {"<rss dir=\"/srv/feeds/\" default=\"false\" />", false,
         "<rss dir=\"/srv/feeds/\" default=\"false\" />"},
        {"<rss default=\"true\" dir=\"/srv/feeds/\" />", true,
         "<rss default=\"true\" dir=\"/srv/feeds/\" />"},
    };
    for (const auto& c : cases) {
        auto s = load(std::string("<settings><paths>") + c.rss_element + "</paths></settings>");
        EXPECT_EQ(s->paths_rss_default, c.expected_default) << c.rss_element;
        EXPECT_TRUE(s->paths_html_default);
        // Nothing was read or created for the flag of an empty directory.
        if (s->paths_rss_dir.empty()) {
            auto& rss = s->child("paths").child("rss");
            // Both sides ask whether the flag is missing, once in the XML held and once in the
            // text stored. For the row with just an empty dir both are true, so the load added
            // nothing; the flag is written by the save below.
            EXPECT_EQ(rss.find_attribute("default") == rss.attributes_end(),
                      std::string(c.rss_element).find("default") == std::string::npos)
                << c.rss_element;
        }
        ASSERT_TRUE(s->save(false));
        EXPECT_NE(saved().find(c.saved_element), std::string::npos) << c.rss_element << "\n"
                                                                    << saved();
    }
}

TEST_F(settings_file, the_first_save_after_a_start_without_flags_writes_the_file) {
    auto s = load(read_bytes(test_support::data_file("settings-defaults.xml")));
    // Ends the first object before the file is read and changed, so it cannot write over it later.
    s.reset();
    std::string without_flags = read_bytes(path);
    for (const std::string element : {"<rss dir=\"\"", "<html dir=\"\""}) {
        const auto at = without_flags.find(element + " default=\"true\"");
        ASSERT_NE(at, std::string::npos);
        // 15 is the length of default="true" with the blank before it, so only the flag goes and
        // the rest of the element stays.
        without_flags.erase(at + element.size(), 15);
    }
    auto t = load(without_flags);
    ASSERT_TRUE(t->save(false));
    // The flag is added after dir, which is where the reference has it, so the two files match
    // again.
    EXPECT_EQ(saved(), read_bytes(test_support::data_file("settings-defaults.xml")));
}

TEST_F(settings_file, path_settings_lose_surrounding_quotes_and_blanks_in_memory_and_file) {
    auto s = load_existing();
    // Only the ends are trimmed: the blank in "my feeds" stays. A quote needs no partner, as the
    // next line shows with one at the end only, and a text of two quotes becomes empty.
    s->paths_rss_dir = " \"/srv/my feeds/\" ";
    s->paths_html_dir = "\t/srv/pages/\"";
    s->paths_opml_file = "\"list.opml\"";
    s->styles_file = "  style.css  ";
    s->templates_file = "\"\"";
    s->proxy_adress = " proxy.example ";
    ASSERT_TRUE(s->save(false));
    // save() also puts the trimmed text back into the fields, so memory and file agree after it.
    EXPECT_EQ(s->paths_rss_dir, "/srv/my feeds/");
    EXPECT_EQ(s->paths_html_dir, "/srv/pages/");
    EXPECT_EQ(s->paths_opml_file, "list.opml");
    EXPECT_EQ(s->styles_file, "style.css");
    EXPECT_EQ(s->templates_file, "");
    EXPECT_EQ(s->proxy_adress, " proxy.example "); // not a path: kept as typed
    const std::string text = saved();
    EXPECT_NE(text.find("<rss dir=\"/srv/my feeds/\""), std::string::npos);
    EXPECT_NE(text.find("<html dir=\"/srv/pages/\""), std::string::npos);
    EXPECT_NE(text.find("<opml file=\"list.opml\""), std::string::npos);
    EXPECT_NE(text.find("<styles enabled=\"false\" file=\"style.css\""), std::string::npos);
    EXPECT_NE(text.find("<templates enabled=\"false\" file=\"\""), std::string::npos);
}

TEST_F(settings_file, fonts_are_stored_only_while_they_have_a_name) {
    auto s = load_existing();
    ASSERT_TRUE(s->save(false));
    // An empty name holds back the whole font, so the charset 204 and height -20 below do not
    // reach the file and the element of the first save stays.
    s->windows_news_list_font_name = "";
    s->windows_news_list_font_charset = 204;
    s->windows_news_list_font_height = -20;
    // The tree's font has a name, so its changed charset and colour are written; the height was
    // not touched and stays -13.
    s->windows_channels_tree_font_name = "DejaVu Sans";
    s->windows_channels_tree_font_charset = 204;
    s->windows_channels_tree_font_color = 255;
    ASSERT_TRUE(s->save(false));
    const std::string text = saved();
    EXPECT_NE(text.find("<font name=\"MS Shell Dlg\" charset=\"1\" color=\"0\" height=\"-13\" />"),
              std::string::npos);
    EXPECT_NE(
        text.find("<font name=\"DejaVu Sans\" charset=\"204\" color=\"255\" height=\"-13\" />"),
        std::string::npos);
}

TEST_F(settings_file, changed_fields_of_every_kind_reach_the_file_and_read_back) {
    auto s = load_existing();
    s->download_threads = 8;
    s->download_auto_release = true;
    s->proxy_enabled = true;
    s->proxy_port = "3128";
    s->windows_scale = 125;
    s->windows_news_list_font_charset = 204;
    s->windows_news_list_color_light = orvik::system_window_color;
    s->windows_news_list_columns_author_visible = true;
    s->windows_tool_bar_visible = false;
    s->updating_start_enabled = true;
    ASSERT_TRUE(s->save(false));
    auto t = load_existing();
    EXPECT_EQ(t->download_threads, 8);
    EXPECT_TRUE(t->download_auto_release);
    EXPECT_TRUE(t->proxy_enabled);
    EXPECT_EQ(t->proxy_port, "3128");
    EXPECT_EQ(t->windows_scale, 125);
    EXPECT_EQ(t->windows_news_list_font_charset, 204);
    EXPECT_EQ(t->windows_news_list_color_light, orvik::system_window_color);
    EXPECT_TRUE(t->windows_news_list_columns_author_visible);
    EXPECT_FALSE(t->windows_tool_bar_visible);
    EXPECT_TRUE(t->updating_start_enabled);
}

TEST_F(settings_file, user_names_are_written_as_cdata_and_read_back) {
    auto s = load_existing();
    s->download_user = "reader <one> & co";
    s->proxy_user = "proxy-user";
    ASSERT_TRUE(s->save(false));
    const std::string text = saved();
    // Inside CDATA the angle brackets and the ampersand stand as typed instead of as entities.
    EXPECT_NE(text.find("<user><![CDATA[reader <one> & co]]></user>"), std::string::npos) << text;
    EXPECT_NE(text.find("<user><![CDATA[proxy-user]]></user>"), std::string::npos);
    auto t = load_existing();
    EXPECT_EQ(t->download_user, "reader <one> & co");
    EXPECT_EQ(t->proxy_user, "proxy-user");
    EXPECT_TRUE(t->save(false));
    EXPECT_FALSE(t->modified());
}

TEST_F(settings_file, passwords_are_stored_protected_and_read_back) {
    auto s = load_existing();
    s->download_password = "feed-secret";
    s->proxy_password = "proxy-secret";
    ASSERT_TRUE(s->save(false));
    const std::string text = saved();
    // Both passwords contain the word secret, so one search covers the two.
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_NE(text.find("<password><![CDATA[enc1:"), std::string::npos) << text;
    auto t = load_existing();
    EXPECT_EQ(t->download_password, "feed-secret");
    EXPECT_EQ(t->proxy_password, "proxy-secret");
    // Encrypting anew would give another text; an unchanged password is left alone.
    ASSERT_TRUE(t->save(false));
    EXPECT_FALSE(t->modified());
    EXPECT_EQ(saved(), text);
}

TEST_F(settings_file, a_clear_text_password_from_an_old_file_is_read_and_protected_at_save) {
    // One password is plain element text and the other CDATA; neither has the enc1: mark, so both
    // are taken as clear text.
    auto s = load("<settings><download><password>old-pass</password></download>"
                  "<proxy><password><![CDATA[proxy-pass]]></password></proxy></settings>");
    EXPECT_EQ(s->download_password, "old-pass");
    EXPECT_EQ(s->proxy_password, "proxy-pass");
    // No field was changed, but a stored clear text does not count as kept, so this save rewrites
    // both.
    ASSERT_TRUE(s->save(false));
    EXPECT_EQ(saved().find("old-pass"), std::string::npos);
    EXPECT_EQ(saved().find("proxy-pass"), std::string::npos);
    EXPECT_EQ(load_existing()->download_password, "old-pass");
}

TEST_F(settings_file, an_undecryptable_password_reads_empty_and_is_kept_until_replaced) {
    {
        auto s = load_existing();
        s->download_password = "first";
        ASSERT_TRUE(s->save(false));
    }
    std::string text = saved();
    const auto at = text.find("enc1:");
    ASSERT_NE(at, std::string::npos);
    // Another user's key cannot open it; a damaged value neither.
    auto stranger = std::make_shared<orvik::secret_store>(dir.file("other/secret.key"));
    ASSERT_TRUE(stranger->protect("x")); // that store has a key of its own
    orvik::settings foreign(stranger);
    foreign.load(path);
    EXPECT_EQ(foreign.download_password, "");
    // The field is empty though a value is stored. The save must not take this for a password the
    // user cleared, or one start with the wrong key would wipe it.
    ASSERT_TRUE(foreign.save(false));
    EXPECT_EQ(saved(), text);

    // at + 5 is the first character behind enc1:, so the mark stays and the value is still taken
    // for a protected one, now with four characters that break it.
    text.replace(at + 5, 4, "!!!!");
    auto damaged = load(text);
    EXPECT_EQ(damaged->download_password, "");
    damaged->download_password = "second";
    ASSERT_TRUE(damaged->save(false));
    EXPECT_EQ(load_existing()->download_password, "second");
}

TEST_F(settings_file, a_failed_write_reports_failure_and_keeps_the_changes_pending) {
    const std::string missing_dir = dir.file("not-yet");
    // Changed before the load, because the object keeps the path it was loaded from.
    path = missing_dir + "/settings.xml";
    auto s = load_existing();
    EXPECT_FALSE(s->save(false));
    EXPECT_TRUE(s->modified());
    std::filesystem::create_directory(missing_dir);
    // The same object tries again: the failed save left the changes marked, so nothing has to be
    // set anew once the directory exists.
    EXPECT_TRUE(s->save(false));
    EXPECT_FALSE(s->modified());
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(settings_file, destruction_saves_only_when_a_value_changed) {
    {
        auto s = load_existing();
        // Loading alone creates no file; the one seen after the scope comes from the destructor.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(std::filesystem::exists(path)); // the flags of the empty directories
    struct stat first {};
    ::stat(path.c_str(), &first);
    load_existing().reset();
    struct stat second {};
    ::stat(path.c_str(), &second);
    EXPECT_EQ(first.st_ino, second.st_ino);
    {
        auto s = load_existing();
        // No save() is called; the destructor alone must bring 150 to the file.
        s->windows_scale = 150;
    }
    EXPECT_EQ(load_existing()->windows_scale, 150);
}

TEST_F(settings_file, garbage_in_the_middle_costs_no_setting_after_it_and_the_file_is_kept) {
    const std::string damaged =
        read_bytes(test_support::data_file("settings-garbage-in-the-middle.xml"));
    write_bytes(path, damaged);
    {
        auto s = load_existing();
        EXPECT_EQ(s->file_report().how, orvik::file_reading::damaged);
        // The copy is made during the load, before a save can replace the damaged file.
        EXPECT_EQ(s->file_report().copy, path + ".damaged");
        EXPECT_EQ(read_bytes(path + ".damaged"), damaged);
        EXPECT_EQ(s->download_threads, 5);
        EXPECT_EQ(s->download_time, 30000);
        EXPECT_TRUE(s->proxy_enabled);
        EXPECT_EQ(s->proxy_port, "3128");
        EXPECT_EQ(s->proxy_adress, "proxy.example.org");
        EXPECT_EQ(s->proxy_user, "proxy-user");
        EXPECT_EQ(s->proxy_password, "proxy-secret");
        EXPECT_EQ(s->windows_scale, 125);
        EXPECT_TRUE(s->modified()) << "the file is written clean at the next save";
    }
    // By now the destructor has saved: modified() was true after the load even though no field was
    // set.
    const std::string written = saved();
    EXPECT_EQ(written.find('\0'), std::string::npos);
    EXPECT_EQ(written.find("proxy-secret"), std::string::npos);
    auto again = load_existing();
    EXPECT_EQ(again->file_report().how, orvik::file_reading::whole);
    EXPECT_EQ(again->proxy_password, "proxy-secret");
    EXPECT_EQ(again->windows_scale, 125);
}

TEST_F(settings_file, utf16_files_are_read_when_ascii_and_refused_otherwise_never_written_back) {
    const std::string ascii_le = read_bytes(test_support::data_file("settings-utf16le-bom.xml"));
    const std::string ascii_text =
        test_support::iconv_convert(ascii_le.substr(2), "UTF-16LE", "WINDOWS-1251");
    const std::string cyrillic_user = test_support::iconv_convert(
        test_support::iconv_convert("<settings><download threads=\"4\"><user>Пётр</user>"
                                    "</download></settings>",
                                    "UTF-8", "WINDOWS-1251"),
        "WINDOWS-1251", "UTF-16LE");
    struct utf16_case {
        const char* name;
        std::string bytes;
        orvik::file_reading how;
        std::int32_t threads;
        const char* proxy_user;
    };
    const utf16_case cases[] = {
        {"little endian with a mark", ascii_le, orvik::file_reading::whole, 4, "proxy-user"},
        {"big endian without a mark",
         test_support::iconv_convert(ascii_text, "WINDOWS-1251", "UTF-16BE"),
         orvik::file_reading::whole, 4, "proxy-user"},
        {"letters outside ASCII", cyrillic_user, orvik::file_reading::unsupported, 3, ""},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(path + ".damaged");
        write_bytes(path, c.bytes);
        auto s = load_existing();
        EXPECT_EQ(s->file_report().how, c.how) << c.name;
        EXPECT_EQ(s->download_threads, c.threads) << c.name;
        EXPECT_EQ(s->proxy_user, c.proxy_user) << c.name;
        EXPECT_EQ(std::filesystem::exists(path + ".damaged"),
                  c.how == orvik::file_reading::unsupported)
            << c.name;
        ASSERT_TRUE(s->save(true)) << c.name;
        const std::string written = saved();
        EXPECT_EQ(written.find('\0'), std::string::npos) << c.name;
        EXPECT_TRUE(written.starts_with("<settings>\r\n")) << c.name;
        EXPECT_EQ(load_existing()->download_threads, c.threads) << c.name;
        if (c.how == orvik::file_reading::unsupported) {
            EXPECT_EQ(read_bytes(path + ".damaged"), c.bytes) << c.name;
        }
    }
}

TEST_F(settings_file, numbers_the_downloads_cannot_use_get_their_defaults_and_are_reported) {
    struct number_case {
        const char* stored; // the elements inside <settings>
        const char* rejected;
        std::int32_t threads;
        std::int32_t time;
        const char* port;
    };
    // A number must be valid as a whole. "60000abc" is rejected though it starts with the default
    // value, while blanks around it and a plus sign are allowed, so " 8 " gives 8. A rejected port
    // leaves the field empty, and an empty port is no error. Each report has the form section
    // key="value", with threads before time when both are bad.
    const number_case cases[] = {
        {"<download threads=\"-5\" />", "download threads=\"-5\"", 3, 60000, ""},
        {"<download threads=\"0\" time=\"-1\" />", "download threads=\"0\"; download time=\"-1\"",
         3, 60000, ""},
        {"<download threads=\"101\" time=\"60000abc\" />",
         "download threads=\"101\"; download time=\"60000abc\"", 3, 60000, ""},
        {"<download threads=\" 8 \" time=\"+15000\" />", "", 8, 15000, ""},
        {"<proxy port=\"99999999999\" />", "proxy port=\"99999999999\"", 3, 60000, ""},
        {"<proxy port=\"80a\" />", "proxy port=\"80a\"", 3, 60000, ""},
        {"<proxy port=\"0\" />", "proxy port=\"0\"", 3, 60000, ""},
        {"<proxy port=\"3128\" />", "", 3, 60000, "3128"},
        {"<proxy port=\"\" />", "", 3, 60000, ""},
    };
    for (const auto& c : cases) {
        auto s = load(std::string("<settings>") + c.stored + "</settings>");
        std::string rejected;
        for (const std::string& value : s->rejected_values())
            rejected += (rejected.empty() ? "" : "; ") + value;
        EXPECT_EQ(rejected, c.rejected) << c.stored;
        EXPECT_EQ(s->download_threads, c.threads) << c.stored;
        EXPECT_EQ(s->download_time, c.time) << c.stored;
        EXPECT_EQ(s->proxy_port, c.port) << c.stored;
        ASSERT_TRUE(s->save(false));
        auto again = load_existing();
        // The save has replaced the bad text, so the same value is reported once and not at each
        // start.
        EXPECT_TRUE(again->rejected_values().empty()) << "the defaults were stored: " << saved();
    }
}

// The defaults are declared once: a new object holds what loading an empty file gives.
TEST_F(settings_file, a_new_object_holds_the_defaults_an_empty_file_loads) {
    const orvik::settings fresh(secrets);
    const auto loaded = load("<settings />");
    // The check walks the table itself, so a setting added there is compared without a change
    // here.
    for (const orvik::setting_row& row : orvik::setting_table) {
        const std::string name = std::string(row.section) + " " + std::string(row.key);
        // row.field holds a pointer to a member whose type differs between rows; visit picks the
        // type. unique_ptr has no ->* of its own, hence get().
        std::visit([&](auto field) { EXPECT_EQ(fresh.*field, loaded.get()->*field) << name; },
                   row.field);
    }
}

TEST(settings, an_object_never_loaded_writes_nothing) {
    temp_dir dir;
    const auto before = std::filesystem::current_path();
    // The object has no path, so a file written by mistake could land in the working directory; an
    // empty one makes it show.
    std::filesystem::current_path(dir.path());
    {
        orvik::settings s;
        EXPECT_FALSE(s.save(true));
    }
    // The directory is left before temp_dir removes it, and after the scope above, so the
    // destructor is covered by the check too.
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
