#include "options/option_values.h"

#include "content/ansi.h"
#include "content/texts.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace orvik {

namespace {

// Fields that show one setting as it is stored.
template <class T> struct shown_setting {
    // Both are pointers to members, so one row serves reading and writing alike, and T keeps a row
    // from pairing a flag with a text.
    T option_values::*field;
    T settings::*setting;
};

// Rows here are copied both ways, by fill_options and by store_options. A new plain flag needs a
// row as well as its two members; without it the dialog would show the field's default and drop
// the user's choice.
constexpr shown_setting<bool> shown_flags[] = {
    {&option_values::templates_enabled, &settings::templates_enabled},
    {&option_values::template_colors, &settings::windows_news_list_htmlcolors},
    {&option_values::styles_enabled, &settings::styles_enabled},
    {&option_values::proxy_enabled, &settings::proxy_enabled},
    {&option_values::auto_release, &settings::download_auto_release},
    {&option_values::schedule_enabled, &settings::updating_schedule_enabled},
    {&option_values::start_minimized, &settings::start_minimization_enabled},
    {&option_values::minimize_on_close, &settings::minimization_enabled},
    {&option_values::list_full_screen, &settings::windows_news_list_full_screen},
    {&option_values::list_sorted, &settings::windows_news_list_sorted},
    {&option_values::external_open, &settings::external_open_enabled},
    {&option_values::notifications, &settings::notifications_enabled},
    {&option_values::sync_enabled, &settings::sync_enabled},
};

constexpr shown_setting<std::string> shown_texts[] = {
    {&option_values::templates_file, &settings::templates_file},
    {&option_values::styles_file, &settings::styles_file},
    {&option_values::proxy_adress, &settings::proxy_adress},
    {&option_values::proxy_port, &settings::proxy_port},
    {&option_values::proxy_user, &settings::proxy_user},
    {&option_values::proxy_password, &settings::proxy_password},
    {&option_values::download_user, &settings::download_user},
    {&option_values::download_password, &settings::download_password},
    {&option_values::feeds_dir, &settings::paths_rss_dir},
    {&option_values::pages_dir, &settings::paths_html_dir},
    {&option_values::feed_list_file, &settings::paths_opml_file},
    {&option_values::language, &settings::windows_language},
    {&option_values::sync_server, &settings::sync_server},
    {&option_values::sync_user, &settings::sync_user},
    {&option_values::sync_password, &settings::sync_password},
};

// The news list's columns, stored after the widths of the ones shown so far.
constexpr shown_setting<bool> shown_columns[] = {
    {&option_values::author_column, &settings::windows_news_list_columns_author_visible},
    {&option_values::category_column, &settings::windows_news_list_columns_category_visible},
    {&option_values::date_column, &settings::windows_news_list_columns_date_visible},
};

// The boxes ticked for a path of the user's own choosing store the opposite: "default".
constexpr shown_setting<bool> own_paths[] = {
    {&option_values::own_feeds_dir, &settings::paths_rss_default},
    {&option_values::own_pages_dir, &settings::paths_html_default},
    {&option_values::own_feed_list, &settings::paths_opml_default},
};

constexpr int seconds = 1000; // milliseconds

// "от 1 до 32": the bounds as the dialog's messages name them.
std::string range_text(long lowest, long highest) {
    return tr_text("options", "от ") + std::to_string(lowest) + tr_text("options", " до ") +
           std::to_string(highest);
}

// The text without the blanks around it.
std::string_view trimmed(std::string_view text) {
    // For "  80 " the first is 2 and the last is 3, so 3 - 2 + 1 = 2 characters remain. The result
    // is a view into the caller's text and must not outlive it.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole decimal number filling the text but for blanks around it.
std::optional<int> whole_number(std::string_view text) {
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    int number = 0;
    // from_chars stops at the first character it cannot use: "12a" gives 12 with `end` at the "a",
    // which the comparison below refuses. A number too large for int comes back as an error. A
    // leading minus is read but a plus is not, so "-5" is left to the caller's bounds.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// The scheme before "://" in lower case; "" when there is none.
std::string scheme_of(std::string_view address) {
    auto end = address.find("://");
    if (end == std::string_view::npos || end > address.find_first_of("/?#"))
        end = 0;
    std::string scheme(address.substr(0, end));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return scheme;
}

} // namespace

option_values fill_options(const settings& values, bool list_shown) {
    option_values fields;
    for (const auto& [field, setting] : shown_flags)
        fields.*field = values.*setting;
    for (const auto& [field, setting] : shown_columns)
        fields.*field = values.*setting;
    for (const auto& [field, setting] : shown_texts)
        fields.*field = values.*setting;
    for (const auto& [field, setting] : own_paths)
        fields.*field = !(values.*setting);
    fields.threads = std::to_string(values.download_threads);
    fields.seconds = std::to_string(values.download_time / seconds);
    fields.scale = std::to_string(values.windows_scale);
    fields.keep = items::fields_of_retention(values.items_keep);
    if (fields.keep.choice == items::retention_choice::as_settings)
        fields.keep.choice = items::retention_choice::usual;
    fields.list_shown = list_shown;
    return fields;
}

void store_options(const option_values& fields, const option_numbers& numbers, settings& values) {
    for (const auto& [field, setting] : shown_flags)
        values.*setting = fields.*field;
    for (const auto& [field, setting] : shown_texts)
        values.*setting = fields.*field;
    for (const auto& [field, setting] : own_paths)
        values.*setting = !(fields.*field);
    values.windows_scale = numbers.scale;
    values.download_threads = numbers.threads;
    values.download_time = numbers.time;
    values.items_keep = numbers.keep;
}

// Kept apart from store_options so that the caller can store the widths of the columns shown until
// now before these flags change.
void store_columns(const option_values& fields, settings& values) {
    for (const auto& [field, setting] : shown_columns)
        values.*setting = fields.*field;
}

std::optional<option_numbers> read_option_numbers(const option_values& fields,
                                                  std::string& problem) {
    option_numbers numbers;
    const number_bounds& scales = bounds_of(&settings::windows_scale);
    const auto scale = whole_number(fields.scale.empty() ? default_of_text(&settings::windows_scale)
                                                         : fields.scale);
    // 0 is how the settings say "not scaled".
    if (!scale || (*scale != 0 && (*scale < scales.lowest || *scale > scales.highest))) {
        problem = tr_text("options", "Масштаб окон программы: введите целое число ") +
                  range_text(scales.lowest, scales.highest) + ".";
        return std::nullopt;
    }
    numbers.scale = *scale;
    const number_bounds& threads_bounds = bounds_of(&settings::download_threads);
    const auto threads = whole_number(fields.threads);
    if (!threads || *threads < threads_bounds.lowest || *threads > threads_bounds.highest) {
        problem = tr_text("options", "Количество потоков загрузки: введите целое число ") +
                  range_text(threads_bounds.lowest, threads_bounds.highest) + ".";
        return std::nullopt;
    }
    numbers.threads = *threads;
    const number_bounds& times = bounds_of(&settings::download_time);
    const long fewest_seconds = std::max(1L, times.lowest / seconds);
    const long most_seconds = times.highest / seconds;
    const auto waited = whole_number(fields.seconds);
    if (!waited || *waited < fewest_seconds || *waited > most_seconds) {
        problem = tr_text("options",
                          "Максимальное время ожидания загрузки: введите целое число секунд ") +
                  range_text(fewest_seconds, most_seconds) + ".";
        return std::nullopt;
    }
    numbers.time = *waited * seconds;
    // The settings' rule is for every feed: there is nothing further to go by.
    items::retention_fields keep = fields.keep;
    if (keep.choice == items::retention_choice::as_settings)
        keep.choice = items::retention_choice::usual;
    const auto rule = items::retention_of_fields(keep, &problem);
    if (!rule)
        return std::nullopt;
    numbers.keep = *rule;
    // Kept as typed, but a port that is no number would end every run with the proxy on.
    const number_bounds& ports = bounds_of(&settings::proxy_port);
    if (const auto port = whole_number(fields.proxy_port);
        !fields.proxy_port.empty() && (!port || *port < ports.lowest || *port > ports.highest)) {
        problem = tr_text("options", "Порт прокси-сервера: введите целое число ") +
                  range_text(ports.lowest, ports.highest) + ".";
        return std::nullopt;
    }
    return numbers;
}

std::string sync_account_problem(const option_values& fields) {
    if (!fields.sync_enabled)
        return {};
    const std::string_view address = trimmed(fields.sync_server);
    if (address.empty())
        return tr_text("options", "Синхронизация: укажите адрес сервера.");
    // Without a scheme https is meant; the server speaks no other.
    if (const std::string scheme = scheme_of(address);
        !scheme.empty() && scheme != "http" && scheme != "https")
        return tr_text("options",
                       "Синхронизация: адрес сервера должен начинаться с http:// или https://.");
    if (address.find_first_of(" \t") != std::string_view::npos)
        return tr_text("options", "Синхронизация: в адресе сервера не может быть пробелов.");
    if (trimmed(fields.sync_user).empty())
        return tr_text("options", "Синхронизация: укажите имя пользователя.");
    return {};
}

} // namespace orvik
