#include "browse/window_layout.h"

#include "browse/feed_viewer.h"
#include "browse/page_tabs.h"
#include "content/ansi.h"
#include "content/texts.h"

#include <algorithm>

namespace orvik {

window_layout::window_layout(const browse_parts& parts, feed_viewer& viewer, page_tabs& tabs)
    : parts_(parts), viewer_(viewer), tabs_(tabs) {}

bool window_layout::toggle_enlarged() {
    enlarged_ = !enlarged_;
    // The viewer gets the new mode first, so the list calls further down already run under it.
    viewer_.set_enlarged(enlarged_);
    const auto options = parts_.app_settings.get();
    parts_.window->set_list_visible(enlarged_ ? options->windows_news_list_full_screen
                                              : options->windows_news_list_enabled);
    parts_.window->set_side_panels_visible(!enlarged_);
    viewer_.fill_list_if_behind(false);
    viewer_.keep_item_in_sight();
    focus_current_view();
    return enlarged_;
}

bool window_layout::toggle_list() {
    return viewer_.toggle_list();
}

void window_layout::escape() {
    reading_window& window = *parts_.window;
    if (!window.window_active()) {
        if (window.links_window_active())
            window.close_links_window();
        else
            window.pass_escape();
        return;
    }
    if (stop_search_ && stop_search_())
        return;
    if (enlarged_) {
        if (window.tree_slid_in())
            window.hide_tree();
        else
            toggle_enlarged();
        return;
    }
    if (platform::web_view* view = tabs_.CurrentView())
        view->stop();
    window.set_status_panel(0, tr_text("browse", "Готово."));
    window.pass_escape();
}

bool window_layout::reading_key(char key, bool modifier_held) {
    if (modifier_held || !parts_.window->window_active() || parts_.window->active_tab() != 0)
        return false;
    switch (key) {
    case 'X':
    case 'x':
        viewer_.next_item();
        return true;
    case 'Z':
    case 'z':
        viewer_.previous_item();
        return true;
    case ',':
        viewer_.previous_feed();
        return true;
    case '.':
        viewer_.next_feed();
        return true;
    default:
        return false;
    }
}

void window_layout::grow_panels_font(int steps) {
    // Heights are negative character heights: a larger font has a smaller number.
    const auto grow = [steps](std::int32_t& height) {
        // The sign is kept and the size never falls below 1: -11 with 2 steps gives -13, while -11
        // with -20 steps would give 9 and is held at -1.
        height = height < 0 ? std::min(height - steps, -1) : std::max(height + steps, 1);
    };
    {
        proxy_lock_ptr<settings> options(parts_.app_settings);
        grow(options->windows_channels_tree_font_height);
        grow(options->windows_news_list_font_height);
    }
}

void window_layout::focus_current_view() {
    if (platform::web_view* view = tabs_.CurrentView())
        tabs_.FocusPage(*view);
}

} // namespace orvik
