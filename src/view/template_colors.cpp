#include "view/template_colors.h"

#include "core/settings.h"

#include <utility>

namespace orvik {

bool apply_template_colors(const rss2html& generator, orvik::settings& settings) {
    if (!settings.windows_news_list_htmlcolors || generator.background_color() < 0)
        return false;
    settings.windows_news_list_color_light = generator.background_color();
    settings.windows_news_list_color_dark = generator.dark_background_color();
    settings.windows_news_list_font_color = generator.text_color();
    settings.windows_channels_tree_font_color = generator.text_color();
    return true;
}

void drop_template_colors(const rss2html& former, orvik::settings& settings) {
    if (former.background_color() < 0)
        return;
    const std::pair<color*, std::pair<color, color>> fields[] = {
        {&settings.windows_news_list_color_light, {former.background_color(), system_window_color}},
        {&settings.windows_news_list_color_dark,
         {former.dark_background_color(), default_dark_row_color}},
        {&settings.windows_news_list_font_color, {former.text_color(), system_window_text_color}},
        {&settings.windows_channels_tree_font_color,
         {former.text_color(), system_window_text_color}},
    };
    for (const auto& [field, colors] : fields)
        if (*field == colors.first)
            *field = colors.second;
}

} // namespace orvik
