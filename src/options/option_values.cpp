#include "options/option_values.h"

#include "content/ansi.h"

#include <charconv>
#include <string_view>

namespace orvik {

namespace {

using setting_bounds::largest_scale;
using setting_bounds::most_download_threads;
using setting_bounds::smallest_scale;
constexpr int longest_wait_seconds = setting_bounds::longest_download_time / 1000;
constexpr int largest_port = 65535;

// A whole decimal number filling the text but for blanks around it.
std::optional<int> whole_number(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace

option_values fill_options(const settings& values, bool list_shown) {
    option_values fields;
    fields.templates_enabled = values.templates_enabled;
    fields.templates_file = values.templates_file;
    fields.template_colors = values.windows_news_list_htmlcolors;
    fields.styles_enabled = values.styles_enabled;
    fields.styles_file = values.styles_file;
    fields.proxy_enabled = values.proxy_enabled;
    fields.proxy_adress = values.proxy_adress;
    fields.proxy_port = values.proxy_port;
    fields.proxy_user = values.proxy_user;
    fields.proxy_password = values.proxy_password;
    fields.download_user = values.download_user;
    fields.download_password = values.download_password;
    fields.auto_release = values.download_auto_release;
    fields.schedule_enabled = values.updating_schedule_enabled;
    fields.threads = std::to_string(values.download_threads);
    fields.seconds = std::to_string(values.download_time / 1000);
    fields.start_minimized = values.start_minimization_enabled;
    fields.minimize_on_close = values.minimization_enabled;
    fields.list_shown = list_shown;
    fields.list_full_screen = values.windows_news_list_full_screen;
    fields.list_sorted = values.windows_news_list_sorted;
    fields.author_column = values.windows_news_list_columns_author_visible;
    fields.category_column = values.windows_news_list_columns_category_visible;
    fields.date_column = values.windows_news_list_columns_date_visible;
    fields.external_open = values.external_open_enabled;
    fields.notifications = values.notifications_enabled;
    fields.scale = std::to_string(values.windows_scale);
    fields.own_feeds_dir = !values.paths_rss_default;
    fields.feeds_dir = values.paths_rss_dir;
    fields.own_pages_dir = !values.paths_html_default;
    fields.pages_dir = values.paths_html_dir;
    fields.own_feed_list = !values.paths_opml_default;
    fields.feed_list_file = values.paths_opml_file;
    return fields;
}

std::optional<option_numbers> read_option_numbers(const option_values& fields,
                                                  std::string& problem) {
    option_numbers numbers;
    const auto scale = whole_number(fields.scale.empty() ? "100" : fields.scale);
    // 0 is how the settings say "not scaled".
    if (!scale || (*scale != 0 && (*scale < smallest_scale || *scale > largest_scale))) {
        problem = ansi("Масштаб окон программы: введите целое число от 50 до 300.");
        return std::nullopt;
    }
    numbers.scale = *scale;
    const auto threads = whole_number(fields.threads);
    if (!threads || *threads < 1 || *threads > most_download_threads) {
        problem = ansi("Количество потоков загрузки: введите целое число от 1 до 32.");
        return std::nullopt;
    }
    numbers.threads = *threads;
    const auto seconds = whole_number(fields.seconds);
    if (!seconds || *seconds < 1 || *seconds > longest_wait_seconds) {
        problem = ansi("Максимальное время ожидания загрузки: введите целое число секунд от 1 "
                       "до 3600.");
        return std::nullopt;
    }
    numbers.time = *seconds * 1000;
    // Kept as typed, but a port that is no number would end every run with the proxy on.
    if (const auto port = whole_number(fields.proxy_port);
        !fields.proxy_port.empty() && (!port || *port < 1 || *port > largest_port)) {
        problem = ansi("Порт прокси-сервера: введите целое число от 1 до 65535.");
        return std::nullopt;
    }
    return numbers;
}

} // namespace orvik
