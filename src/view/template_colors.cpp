/*
 * Copies a template's page colours into the settings. A negative background colour means the
 * template set none, and then nothing is changed and false is returned.
 */
#include "view/template_colors.h"

#include "core/settings.h"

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

} // namespace orvik
