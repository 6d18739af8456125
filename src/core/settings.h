#pragma once
// The user's settings: the file "settings.xml" loaded as an element tree, with one typed
// field per setting. Each field's place in the file, default and bounds are in
// core/setting_table.h; a new object holds the defaults. The next save writes the changed
// fields back. Elements and attributes the program does not know survive.
//
// The main thread is the only writer. Workers read only under the lock of the sh_lock_ptr
// that holds the object; the main thread takes it for every write (saving included, as it
// trims the path fields) and may read without it.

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

    std::int32_t download_threads{};
    // How long every feed's items are kept after they leave it, unless the feed says
    // otherwise (the item store's retention rule as text).
    std::string items_keep{};
    std::int32_t download_time{};
    std::string download_user{};
    std::string download_password{};
    bool download_auto_release{};
    bool paths_rss_default{};
    std::string paths_rss_dir{};
    bool paths_html_default{};
    std::string paths_html_dir{};
    bool paths_opml_default{};
    std::string paths_opml_file{};
    bool proxy_enabled{};
    std::string proxy_port{};
    std::string proxy_adress{};
    std::string proxy_user{};
    std::string proxy_password{};
    std::int32_t windows_scale{};
    std::string windows_language{}; // "ru", "en", or "" to follow the desktop
    bool windows_news_list_enabled{};
    bool windows_news_list_full_screen{};
    std::int32_t windows_news_list_height{};
    bool windows_news_list_htmlcolors{};
    bool windows_news_list_sorted{};
    bool windows_news_list_only_unread{};
    std::uint8_t windows_news_list_font_charset{};
    color windows_news_list_font_color{};
    std::int32_t windows_news_list_font_height{};
    std::string windows_news_list_font_name{};
    color windows_news_list_color_light{};
    color windows_news_list_color_dark{};
    bool windows_news_list_columns_date_visible{};
    std::int32_t windows_news_list_columns_date_width{};
    bool windows_news_list_columns_author_visible{};
    std::int32_t windows_news_list_columns_author_width{};
    bool windows_news_list_columns_category_visible{};
    std::int32_t windows_news_list_columns_category_width{};
    std::int32_t windows_channels_tree_width{};
    bool windows_channels_tree_auto_hide{};
    bool windows_channels_tree_selected_visible{};
    std::uint8_t windows_channels_tree_font_charset{};
    color windows_channels_tree_font_color{};
    std::int32_t windows_channels_tree_font_height{};
    std::string windows_channels_tree_font_name{};
    bool windows_navigation_bar_enabled{};
    bool windows_tool_bar_captions{};
    bool windows_tool_bar_visible{};
    bool styles_enabled{};
    std::string styles_file{};
    bool templates_enabled{};
    std::string templates_file{};
    bool minimization_enabled{};
    bool tray_minimization_enabled{};
    bool start_minimization_enabled{};
    bool external_open_enabled{};
    bool url_conversion_enabled{};
    // A desktop notice when a refresh brings new items while the window is not active.
    bool notifications_enabled{};
    bool updating_schedule_enabled{};
    bool updating_start_enabled{};
    // The Tiny Tiny RSS account the feeds and read marks are kept in step with.
    bool sync_enabled{};
    std::string sync_server;
    std::string sync_user;
    std::string sync_password;

private:
    void read_document(const std::string& path);
    void set_defaults();
    void read_fields();
    void reject_unusable_numbers();
    void bound_numbers();
    void store_fields();

    std::string path_;
    read_report report_;
    std::vector<std::string> rejected_;
    bool modified_ = false;
    std::shared_ptr<const secret_store> secrets_;
};

} // namespace orvik
