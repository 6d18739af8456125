#pragma once
// What the options dialog shows and what the user typed into it, as plain data, and the
// dialog itself as an interface: the window shows a real one, the tests answer in its
// place. Numbers stay the texts typed until they are checked. All texts are windows-1251.

#include "core/setting_table.h"
#include "items/retention_choice.h"

#include <functional>
#include <optional>
#include <string>

namespace orvik {

struct option_values {
    // "Оформление"
    bool templates_enabled = default_of(&settings::templates_enabled);
    std::string templates_file;
    bool template_colors = default_of(&settings::windows_news_list_htmlcolors);
    bool styles_enabled = default_of(&settings::styles_enabled);
    std::string styles_file;
    // "Сеть"
    bool proxy_enabled = default_of(&settings::proxy_enabled);
    std::string proxy_adress;
    std::string proxy_port;
    std::string proxy_user;
    std::string proxy_password;
    std::string download_user;
    std::string download_password;
    // "Дополнительно"
    bool auto_release = default_of(&settings::download_auto_release);
    bool schedule_enabled = default_of(&settings::updating_schedule_enabled);
    std::string threads = default_of_text(&settings::download_threads);
    // The download time-out in whole seconds.
    std::string seconds = std::to_string(default_of(&settings::download_time) / 1000);
    bool start_minimized = default_of(&settings::start_minimization_enabled);
    bool minimize_on_close = default_of(&settings::minimization_enabled);
    bool list_shown = true; // the news list as the window shows it now
    bool list_full_screen = default_of(&settings::windows_news_list_full_screen);
    bool list_sorted = default_of(&settings::windows_news_list_sorted);
    bool author_column = default_of(&settings::windows_news_list_columns_author_visible);
    bool category_column = default_of(&settings::windows_news_list_columns_category_visible);
    bool date_column = default_of(&settings::windows_news_list_columns_date_visible);
    bool external_open = default_of(&settings::external_open_enabled);
    bool notifications =
        default_of(&settings::notifications_enabled); // a desktop notice of new items
    std::string scale = default_of_text(&settings::windows_scale);
    // "ru", "en", or "" to follow the desktop; from the next start on.
    std::string language;
    // How long every feed's items are kept after they leave it (a feed may say otherwise).
    items::retention_fields keep = items::fields_of_retention(default_of(&settings::items_keep));
    // The path boxes are ticked for a directory or file of the user's own choosing.
    bool own_feeds_dir = false;
    std::string feeds_dir;
    bool own_pages_dir = false;
    std::string pages_dir;
    bool own_feed_list = false;
    std::string feed_list_file;
    // "Синхронизация": the Tiny Tiny RSS account, the address as the user typed it.
    bool sync_enabled = default_of(&settings::sync_enabled);
    std::string sync_server;
    std::string sync_user;
    std::string sync_password;
};

// The numbers of the dialog, once every one of them was read.
struct option_numbers {
    int scale = default_of(&settings::windows_scale);
    int threads = default_of(&settings::download_threads);
    int time = default_of(&settings::download_time); // milliseconds
    std::string keep = default_of(&settings::items_keep);
};

// The scales offered in the dialog's list; any other may be typed.
inline constexpr int offered_scales[] = {80,  85,  90,  95,  100, 105, 110, 115, 120, 125,
                                         130, 135, 140, 150, 160, 170, 180, 190, 200};

// The dialog's controls filled from the settings; `list_shown` is whether the window shows
// the news list now.
option_values fill_options(const settings& values, bool list_shown);

// Stores the fields into the settings, but for the numbers, which come from `numbers`, and
// the news list's columns and whether it is shown, which the window's list applies.
void store_options(const option_values& fields, const option_numbers& numbers, settings& values);
// Stores which of the news list's optional columns are shown.
void store_columns(const option_values& fields, settings& values);

// Reads the number fields (an empty scale counts as the default) and checks the proxy port, which
// is kept as typed. Nothing when one is not a number
// or out of range; `problem` then says which field and why, in the user's words.
std::optional<option_numbers> read_option_numbers(const option_values& fields,
                                                  std::string& problem);

// What keeps the sync account from being used when the sync is on: no address, an address
// of another protocol than http or https, no login. "" when nothing; an account that is
// off is not checked, so that it may be kept half typed.
std::string sync_account_problem(const option_values& fields);

class options_dialog {
public:
    // Says what is wrong with the fields, or "" when they can be applied.
    using check = std::function<std::string(const option_values&)>;

    virtual ~options_dialog() = default;
    // Shows the dialog modally over `fields`; "Ok" runs `accept` and closes only when it
    // found nothing wrong (its message is shown otherwise). True when closed with "Ok",
    // and the fields then hold what was typed.
    virtual bool run(option_values& fields, const check& accept) = 0;
};

} // namespace orvik
