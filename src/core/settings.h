#pragma once
// The user's settings: the file "settings.xml" loaded as an element tree, with one typed
// field per setting. Fields are read and written directly (under the lock of the
// sh_lock_ptr that holds the object, or on the main thread); the next save writes the
// changed ones back. Elements and attributes the program does not know survive.

#include "core/files.h"
#include "core/secret_store.h"
#include "xml/node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

// A colour in the window system's encoding: 0x00BBGGRR, or 0x80000000 | n for the
// system's colour number n.
using color = std::int32_t;

// The system window colour (system colour number 5).
inline constexpr color system_window_color = static_cast<color>(0x80000005u);
// The system window text colour (system colour number 8).
inline constexpr color system_window_text_color = static_cast<color>(0x80000008u);
// The background of even news list rows when none was chosen.
inline constexpr color default_dark_row_color = 15793151;

// The bounds of the numbers the window and the downloads take, for the settings file, the
// options dialog and orvik-tool alike.
namespace setting_bounds {
inline constexpr int smallest_scale = 50, largest_scale = 300; // percent; 0 is unscaled
inline constexpr int most_download_threads = 32;
inline constexpr int longest_download_time = 3600 * 1000; // milliseconds
inline constexpr int largest_pane = 4096;                 // pixels
} // namespace setting_bounds

class settings : public orvik::xml::node {
public:
    // Passwords are protected with `secrets`; without one, with the user's own key.
    explicit settings(std::shared_ptr<const secret_store> secrets = nullptr);
    // Saves once more when a value changed.
    ~settings() override;
    settings(const settings&) = delete;
    settings& operator=(const settings&) = delete;

    // Remembers `path`, reads the file as far as it goes and every setting, creating
    // missing elements and attributes with their defaults. A file not read whole (see
    // file_report) is copied beside itself first. A UTF-16 file is read when it holds
    // only ASCII, else refused like a damaged one. A number the downloads cannot use
    // gets its default and is listed in rejected_values; a scale or pane size that would
    // break the window gets its default, and a time beyond the longest is the longest.
    // Always true.
    bool load(const std::string& path) override;
    // Writes the fields into the tree and, when a value changed or `force`, the tree to
    // the remembered path (atomically). False when that write failed, or when the file
    // was not read whole and no copy of it could be kept; the modified flag then stays
    // set so that a later save tries again.
    bool save(bool force);
    // Not a save to another path: settings always go to the remembered one.
    template <class T> bool save(T) = delete;

    const std::string& path() const { return path_; }
    bool modified() const { return modified_; }
    // How the last load read the file.
    const read_report& file_report() const { return report_; }
    // The values the last load replaced by their defaults, as stored: `download threads="-5"`.
    const std::vector<std::string>& rejected_values() const { return rejected_; }

    std::int32_t download_threads = 3;
    std::int32_t download_time = 60000;
    std::string download_user;
    std::string download_password;
    bool download_auto_release = false;
    bool paths_rss_default = true;
    std::string paths_rss_dir;
    bool paths_html_default = true;
    std::string paths_html_dir;
    bool paths_opml_default = true;
    std::string paths_opml_file = "feeds.opml";
    bool proxy_enabled = false;
    std::string proxy_port;
    std::string proxy_adress;
    std::string proxy_user;
    std::string proxy_password;
    std::int32_t windows_scale = 100;
    bool windows_news_list_enabled = true;
    bool windows_news_list_full_screen = false;
    std::int32_t windows_news_list_height = 145;
    bool windows_news_list_htmlcolors = true;
    bool windows_news_list_sorted = false;
    std::uint8_t windows_news_list_font_charset = 1;
    color windows_news_list_font_color = 0;
    std::int32_t windows_news_list_font_height = -13;
    std::string windows_news_list_font_name = "MS Shell Dlg";
    color windows_news_list_color_light = 0;
    color windows_news_list_color_dark = 0;
    bool windows_news_list_columns_date_visible = true;
    std::int32_t windows_news_list_columns_date_width = 135;
    bool windows_news_list_columns_author_visible = false;
    std::int32_t windows_news_list_columns_author_width = 100;
    bool windows_news_list_columns_category_visible = false;
    std::int32_t windows_news_list_columns_category_width = 100;
    std::int32_t windows_channels_tree_width = 250;
    bool windows_channels_tree_auto_hide = false;
    bool windows_channels_tree_selected_visible = true;
    std::uint8_t windows_channels_tree_font_charset = 1;
    color windows_channels_tree_font_color = 0;
    std::int32_t windows_channels_tree_font_height = -13;
    std::string windows_channels_tree_font_name = "MS Shell Dlg";
    bool windows_navigation_bar_enabled = false;
    bool windows_tool_bar_captions = true;
    bool windows_tool_bar_visible = true;
    bool styles_enabled = false;
    std::string styles_file;
    bool templates_enabled = false;
    std::string templates_file;
    bool minimization_enabled = false;
    bool tray_minimization_enabled = true;
    bool start_minimization_enabled = false;
    bool external_open_enabled = false;
    bool url_conversion_enabled = false;
    // A desktop notice when a refresh brings new items while the window is not active.
    bool notifications_enabled = true;
    bool updating_schedule_enabled = false;
    bool updating_start_enabled = false;
    // The Tiny Tiny RSS account the feeds and read marks are kept in step with.
    bool sync_enabled = false;
    std::string sync_server;
    std::string sync_user;
    std::string sync_password;

private:
    void read_document(const std::string& path);
    void reject_unusable_numbers();
    void store_fields();

    std::string path_;
    read_report report_;
    std::vector<std::string> rejected_;
    bool modified_ = false;
    std::shared_ptr<const secret_store> secrets_;
};

} // namespace orvik
