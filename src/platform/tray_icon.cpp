/*
 * Keeps the state of the notification-area icon and passes what the user should see on to the
 * host, which owns the picture, the timer, the window and the menu. A mouse action becomes one or
 * more messages, from general to specific, and each is compared with restore_on and popup_menu_on.
 */
#include "platform/tray_icon.h"

namespace platform {

void tray_icon::set_visible(bool visible) {
    visible_ = visible;
    host_.show_icon(visible);
}

void tray_icon::set_hint(const std::string& text) {
    if (text == hint_ || text.size() > longest_hint)
        return;
    hint_ = text;
    host_.set_tool_tip(hint_);
}

void tray_icon::set_icon_index(int index) {
    icon_index_ = index;
    // The timer stops first, so that the still image is the last one set.
    set_animate(false);
    host_.set_image(index, false);
}

void tray_icon::set_animate(bool animate) {
    if (frames_ <= 0)
        return;
    animate_ = animate;
    host_.start_animation_timer(animate);
}

void tray_icon::next_frame() {
    if (frames_ <= 0)
        return;
    // With 4 frames the sequence is 0, 1, 2, 3, 0; a position beyond a lowered frame count also
    // returns to 0.
    frame_ = frame_ + 1 < frames_ ? frame_ + 1 : 0;
    host_.set_image(frame_, true);
}

void tray_icon::mouse(tray_mouse action) {
    switch (action) {
    case tray_mouse::left_up:
        react(tray_message::click);
        react(tray_message::mouse_up);
        react(tray_message::left_click_up);
        break;
    case tray_mouse::left_double:
        react(tray_message::double_click);
        react(tray_message::left_double_click);
        break;
    case tray_mouse::right_up:
        react(tray_message::mouse_up);
        react(tray_message::right_click_up);
        break;
    case tray_mouse::right_double:
        react(tray_message::double_click);
        react(tray_message::right_double_click);
        break;
    case tray_mouse::middle_up:
        react(tray_message::mouse_up);
        break;
    case tray_mouse::middle_double:
        react(tray_message::double_click);
        break;
    }
}

// mouse() never passes none, so that setting turns a reaction off. If both settings name the same
// message, the window is restored before the menu opens.
void tray_icon::react(tray_message happened) {
    if (restore_on == happened)
        host_.restore();
    if (popup_menu_on == happened)
        host_.show_menu();
}

} // namespace platform
