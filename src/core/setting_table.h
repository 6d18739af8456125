#pragma once
// Every setting, once: where "settings.xml" keeps it, the field it fills (and so its type),
// its default as stored, the numbers it may take and how it is stored. The reader, the
// writer, the options dialog's checks and orvik-tool all take defaults and bounds from here.

#include "core/settings.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace orvik {

using bool_setting = bool settings::*;
using int_setting = std::int32_t settings::*;
using byte_setting = std::uint8_t settings::*;
using string_setting = std::string settings::*;
using setting_field = std::variant<bool_setting, int_setting, byte_setting, string_setting>;

// What loading does with a stored number outside its bounds.
enum class out_of_bounds {
    allowed, // no bounds
    // The stored text must be a whole number within them; otherwise the default is used and
    // the value reported, as the downloads cannot work with another.
    refused,
    // The default, silently: a pane or scale like that would break the window for good.
    reset,
    // Refused below `lowest` or beyond the field's range; above `highest`, `highest`.
    capped,
};

struct number_bounds {
    long lowest = 0;
    long highest = 0;
    out_of_bounds outside = out_of_bounds::allowed;
};

enum setting_options : unsigned {
    no_options = 0,
    element_text = 1,   // the element's text (written as CDATA), not an attribute
    secret = 2,         // a password: stored protected
    trimmed_path = 4,   // a file or directory name: quotes and blanks cut before saving
    news_list_font = 8, // saved only when the news list font has a name
    tree_font = 16,     // saved only when the tree font has a name
    may_be_empty = 32,  // a number kept as text that may be left empty
    zero_allowed = 64,  // 0 besides the bounds: "not set"
    once_set = 128,     // a text left out of the file until it is first not empty
};

struct setting_row {
    std::string_view section; // the element below the root, parts separated by '/'
    std::string_view key;     // the attribute; empty for the element's text
    setting_field field;
    std::string_view fallback; // the default, as stored
    unsigned options = no_options;
    number_bounds bounds = {};
    // For the `default` flags of the two directories: true without reading the attribute
    // while this directory is empty.
    string_setting default_unless_set = nullptr;
};

namespace setting_limits {
inline constexpr long most_threads = 32;
inline constexpr long longest_download_time = 3600 * 1000; // milliseconds
inline constexpr long largest_pane = 4096;                 // pixels
// A height or width this small would hide the pane for good.
inline constexpr long smallest_pane = 51;
inline constexpr number_bounds threads{1, most_threads, out_of_bounds::refused};
inline constexpr number_bounds download_time{1, longest_download_time, out_of_bounds::capped};
inline constexpr number_bounds port{1, 65535, out_of_bounds::refused};
inline constexpr number_bounds scale{50, 300, out_of_bounds::reset}; // percent
inline constexpr number_bounds pane{smallest_pane, largest_pane, out_of_bounds::reset};
} // namespace setting_limits

// In the order loading creates elements and attributes in a new file.
inline constexpr setting_row setting_table[] = {
    {"download", "threads", &settings::download_threads, "3", no_options, setting_limits::threads},
    {"download", "time", &settings::download_time, "60000", no_options,
     setting_limits::download_time},
    {"download", "auto_release", &settings::download_auto_release, "false"},
    {"download/user", "", &settings::download_user, "", element_text},
    {"download/password", "", &settings::download_password, "", element_text | secret},
    {"paths/rss", "dir", &settings::paths_rss_dir, "", trimmed_path},
    {"paths/rss",
     "default",
     &settings::paths_rss_default,
     "false",
     no_options,
     {},
     &settings::paths_rss_dir},
    {"paths/html", "dir", &settings::paths_html_dir, "", trimmed_path},
    {"paths/html",
     "default",
     &settings::paths_html_default,
     "false",
     no_options,
     {},
     &settings::paths_html_dir},
    {"paths/opml", "file", &settings::paths_opml_file, "feeds.opml", trimmed_path},
    {"paths/opml", "default", &settings::paths_opml_default, "true"},
    {"proxy", "enabled", &settings::proxy_enabled, "false"},
    {"proxy", "port", &settings::proxy_port, "", may_be_empty, setting_limits::port},
    {"proxy", "adress", &settings::proxy_adress, ""},
    {"proxy/user", "", &settings::proxy_user, "", element_text},
    {"proxy/password", "", &settings::proxy_password, "", element_text | secret},
    {"windows", "scale", &settings::windows_scale, "100", zero_allowed, setting_limits::scale},
    {"windows", "language", &settings::windows_language, "", once_set},
    {"windows/news_list", "enabled", &settings::windows_news_list_enabled, "true"},
    {"windows/news_list", "full_screen", &settings::windows_news_list_full_screen, "false"},
    {"windows/news_list", "sorted", &settings::windows_news_list_sorted, "false"},
    {"windows/news_list", "only_unread", &settings::windows_news_list_only_unread, "false"},
    {"windows/news_list", "htmlcolors", &settings::windows_news_list_htmlcolors, "true"},
    {"windows/news_list", "height", &settings::windows_news_list_height, "145", no_options,
     setting_limits::pane},
    {"windows/news_list/columns/date", "visible", &settings::windows_news_list_columns_date_visible,
     "true"},
    {"windows/news_list/columns/date", "width", &settings::windows_news_list_columns_date_width,
     "135"},
    {"windows/news_list/columns/author", "visible",
     &settings::windows_news_list_columns_author_visible, "false"},
    {"windows/news_list/columns/author", "width", &settings::windows_news_list_columns_author_width,
     "100"},
    {"windows/news_list/columns/category", "visible",
     &settings::windows_news_list_columns_category_visible, "false"},
    {"windows/news_list/columns/category", "width",
     &settings::windows_news_list_columns_category_width, "100"},
    {"windows/news_list/font", "name", &settings::windows_news_list_font_name, "MS Shell Dlg",
     news_list_font},
    {"windows/news_list/font", "charset", &settings::windows_news_list_font_charset, "1",
     news_list_font},
    {"windows/news_list/font", "color", &settings::windows_news_list_font_color, "0",
     news_list_font},
    {"windows/news_list/font", "height", &settings::windows_news_list_font_height, "-13",
     news_list_font},
    {"windows/news_list/color", "light", &settings::windows_news_list_color_light, "0"},
    {"windows/news_list/color", "dark", &settings::windows_news_list_color_dark, "0"},
    {"windows/navigation_bar", "enabled", &settings::windows_navigation_bar_enabled, "false"},
    {"windows/tool_bar", "captions", &settings::windows_tool_bar_captions, "true"},
    {"windows/tool_bar", "visible", &settings::windows_tool_bar_visible, "true"},
    {"windows/channels_tree", "width", &settings::windows_channels_tree_width, "250", no_options,
     setting_limits::pane},
    {"windows/channels_tree", "auto_hide", &settings::windows_channels_tree_auto_hide, "false"},
    {"windows/channels_tree", "selected_visible", &settings::windows_channels_tree_selected_visible,
     "true"},
    {"windows/channels_tree/font", "name", &settings::windows_channels_tree_font_name,
     "MS Shell Dlg", tree_font},
    {"windows/channels_tree/font", "charset", &settings::windows_channels_tree_font_charset, "1",
     tree_font},
    {"windows/channels_tree/font", "color", &settings::windows_channels_tree_font_color, "0",
     tree_font},
    {"windows/channels_tree/font", "height", &settings::windows_channels_tree_font_height, "-13",
     tree_font},
    {"styles", "enabled", &settings::styles_enabled, "false"},
    {"styles", "file", &settings::styles_file, "", trimmed_path},
    {"templates", "enabled", &settings::templates_enabled, "false"},
    {"templates", "file", &settings::templates_file, "", trimmed_path},
    {"updating/schedule", "enabled", &settings::updating_schedule_enabled, "false"},
    {"updating/start", "enabled", &settings::updating_start_enabled, "false"},
    {"minimization", "enabled", &settings::minimization_enabled, "false"},
    {"tray_minimization", "enabled", &settings::tray_minimization_enabled, "true"},
    {"start_minimization", "enabled", &settings::start_minimization_enabled, "false"},
    {"external_open", "enabled", &settings::external_open_enabled, "false"},
    {"url_conversion", "enabled", &settings::url_conversion_enabled, "false"},
    {"notifications", "enabled", &settings::notifications_enabled, "true"},
    {"sync", "enabled", &settings::sync_enabled, "false"},
    {"sync/server", "", &settings::sync_server, "", element_text},
    {"sync/user", "", &settings::sync_user, "", element_text},
    {"sync/password", "", &settings::sync_password, "", element_text | secret},
    {"items", "keep", &settings::items_keep, "usual"},
};

// The row of `field`; every field of `settings` has one.
constexpr const setting_row& setting_of(setting_field field) {
    for (const setting_row& row : setting_table)
        if (row.field == field)
            return row;
    throw std::invalid_argument("a settings field without a row");
}

// A number as the table stores it: digits after an optional '-'.
constexpr long stored_number(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    long number = 0;
    for (const char digit : text)
        number = number * 10 + (digit - '0');
    return negative ? -number : number;
}

constexpr bool default_of(bool_setting field) {
    return setting_of(field).fallback == "true";
}
constexpr long default_of(int_setting field) {
    return stored_number(setting_of(field).fallback);
}
inline std::string default_of(string_setting field) {
    return std::string(setting_of(field).fallback);
}
inline std::string default_of_text(setting_field field) {
    return std::string(setting_of(field).fallback);
}
constexpr const number_bounds& bounds_of(setting_field field) {
    return setting_of(field).bounds;
}

} // namespace orvik
