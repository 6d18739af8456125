#pragma once
// What the options dialog shows and what the user typed into it, as plain data, and the
// dialog itself as an interface: the window shows a real one, the tests answer in its
// place. Numbers stay the texts typed until they are checked. All texts are windows-1251.

#include "core/settings.h"

#include <functional>
#include <optional>
#include <string>

namespace orvik {

struct option_values {
    // "Оформление"
    bool templates_enabled = false;
    std::string templates_file;
    bool template_colors = false; // windows.news_list.htmlcolors
    bool styles_enabled = false;
    std::string styles_file;
    // "Сеть"
    bool proxy_enabled = false;
    std::string proxy_adress;
    std::string proxy_port;
    std::string proxy_user;
    std::string proxy_password;
    std::string download_user;
    std::string download_password;
    // "Дополнительно"
    bool auto_release = false;
    bool schedule_enabled = false;
    std::string threads = "3";
    std::string seconds = "60"; // the download time-out in whole seconds
    bool start_minimized = false;
    bool minimize_on_close = false;
    bool list_shown = true; // the news list as the window shows it now
    bool list_full_screen = false;
    bool list_sorted = false;
    bool author_column = false;
    bool category_column = false;
    bool date_column = true;
    bool external_open = false;
    bool notifications = true; // a desktop notice of new items
    std::string scale = "100";
    // The path boxes are ticked for a directory or file of the user's own choosing.
    bool own_feeds_dir = false;
    std::string feeds_dir;
    bool own_pages_dir = false;
    std::string pages_dir;
    bool own_feed_list = false;
    std::string feed_list_file;
};

// The numbers of the dialog, once every one of them was read.
struct option_numbers {
    int scale = 100;
    int threads = 3;
    int time = 60000; // milliseconds
};

// The scales offered in the dialog's list; any other may be typed.
inline constexpr int offered_scales[] = {80,  85,  90,  95,  100, 105, 110, 115, 120, 125,
                                         130, 135, 140, 150, 160, 170, 180, 190, 200};

// The dialog's controls filled from the settings; `list_shown` is whether the window shows
// the news list now.
option_values fill_options(const settings& values, bool list_shown);

// Reads the number fields (an empty scale counts as 100) and checks the proxy port, which
// is kept as typed. Nothing when one is not a number
// or out of range; `problem` then says which field and why, in the user's words.
std::optional<option_numbers> read_option_numbers(const option_values& fields,
                                                  std::string& problem);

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
