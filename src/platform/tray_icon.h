#pragma once
// The program's icon in the desktop's notification area: a still image or an animation,
// a tool tip, and the mouse actions that bring the window back or open the icon's menu.
// The host does the desktop's part (the Qt one uses QSystemTrayIcon). Main thread only.

#include <string>

namespace platform {

// The mouse action that restores the program or opens the menu.
enum class tray_message {
    click,
    double_click,
    mouse_down,
    mouse_up,
    left_click_up,
    left_double_click,
    right_click_up,
    right_double_click,
    none
};

// What the desktop reports of the mouse on the icon.
enum class tray_mouse { left_up, left_double, right_up, right_double, middle_up, middle_double };

class tray_host {
public:
    virtual ~tray_host() = default;
    virtual void show_icon(bool visible) = 0;
    // An image of the still set, or a frame of the animation.
    virtual void set_image(int index, bool animation_frame) = 0;
    virtual void set_tool_tip(const std::string& text) = 0;
    virtual void start_animation_timer(bool running) = 0;
    virtual void restore() = 0;
    virtual void show_menu() = 0;
};

class tray_icon {
public:
    // Tool tips this long or longer are ignored, as the desktop would cut them.
    static constexpr std::size_t longest_hint = 63;

    explicit tray_icon(tray_host& host) : host_(host) {}

    void set_visible(bool visible);
    bool visible() const { return visible_; }
    void set_hint(const std::string& text);
    const std::string& hint() const { return hint_; }
    // Whether minimising hides the window, leaving only this icon.
    void set_hide(bool hide) { hide_ = hide; }
    bool hide() const { return hide_; }
    // A still image; any animation stops.
    void set_icon_index(int index);
    int icon_index() const { return icon_index_; }
    // Frames of the animation; none means animating is not possible.
    void set_animation_frames(int count) { frames_ = count; }
    // Without frames nothing happens.
    void set_animate(bool animate);
    bool animate() const { return animate_; }
    // The animation timer's tick: the next frame, after the last the first.
    void next_frame();
    int frame() const { return frame_; }
    // The mouse on the icon, turned into restoring or the menu.
    void mouse(tray_mouse action);

    tray_message restore_on = tray_message::double_click;
    tray_message popup_menu_on = tray_message::none;

private:
    void react(tray_message happened);

    tray_host& host_;
    std::string hint_;
    bool visible_ = false;
    bool hide_ = true;
    bool animate_ = false;
    int icon_index_ = 0;
    int frames_ = 0;
    int frame_ = 0;
};

} // namespace platform
