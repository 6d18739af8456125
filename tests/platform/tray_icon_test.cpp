// The notification area icon's images, animation, tool tip and mouse actions over a host
// that records what it was asked.

#include "platform/tray_icon.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Logs the calls in order, except that timer requests go to a separate flag, so turning the
// animation on or off leaves no entry in calls.
struct recording_host final : platform::tray_host {
    void show_icon(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
    void set_image(int index, bool frame) override {
        // Animation frames and still images get different prefixes because both arrive with an
        // index: frame 1 and image 1 would otherwise read alike.
        calls.push_back((frame ? "frame " : "image ") + std::to_string(index));
    }
    void set_tool_tip(const std::string& text) override { calls.push_back("tip " + text); }
    void start_animation_timer(bool running) override { timer = running; }
    void restore() override { calls.push_back("restore"); }
    void show_menu() override { calls.push_back("menu"); }

    std::vector<std::string> calls;
    bool timer = false;
};

TEST(TrayIcon, AStillImageStopsTheAnimationWhichNeedsFrames) {
    recording_host host;
    platform::tray_icon icon(host);
    icon.set_animate(true);
    EXPECT_FALSE(icon.animate()) << "no frames, no animation";
    EXPECT_FALSE(host.timer);

    icon.set_animation_frames(3);
    icon.set_animate(true);
    EXPECT_TRUE(host.timer);
    // With three frames the index goes from 0 to 1, 2 and back to 0. Only these steps reach the
    // host as images; setting the frame count and starting the animation send none.
    icon.next_frame();
    icon.next_frame();
    icon.next_frame();
    EXPECT_EQ(icon.frame(), 0) << "after the last frame the first";
    icon.set_icon_index(15);
    EXPECT_FALSE(icon.animate());
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"frame 1", "frame 2", "frame 0", "image 15"}));

    // The next animation goes on from where the last one stopped.
    icon.set_animate(true);
    icon.next_frame();
    EXPECT_EQ(host.calls.back(), "frame 1");
}

TEST(TrayIcon, HintsOfSixtyFourCharactersAreIgnoredAndAnEmptyOneClearsTheTip) {
    recording_host host;
    platform::tray_icon icon(host);
    icon.set_hint("Orvik RSS Aggregator");
    // A hint of 64 characters is dropped whole, not shortened, and the previous one stays; 63 is
    // the longest accepted.
    icon.set_hint(std::string(64, 'x'));
    EXPECT_EQ(icon.hint(), "Orvik RSS Aggregator");
    icon.set_hint(std::string(63, 'y'));
    EXPECT_EQ(icon.hint(), std::string(63, 'y'));
    icon.set_hint("");
    // The empty hint is still passed on, so the host sees a tip with no text after the prefix.
    EXPECT_EQ(host.calls.back(), "tip ");
}

TEST(TrayIcon, MouseActionsRestoreOrOpenTheMenuAsConfigured) {
    struct mouse_case {
        const char* name;
        platform::tray_message restore_on, menu_on;
        platform::tray_mouse action;
        std::vector<std::string> expected;
    };
    using platform::tray_message;
    using platform::tray_mouse;
    // Some settings match several buttons: mouse_up accepts the middle button's release and
    // double_click the right button's double click. The left click setting ignores a left double
    // click, hence the empty expectation in the third case.
    const mouse_case cases[] = {
        {"the window's setting: left click restores",
         tray_message::left_click_up,
         tray_message::right_click_up,
         tray_mouse::left_up,
         {"restore"}},
        {"the window's setting: right click opens the menu",
         tray_message::left_click_up,
         tray_message::right_click_up,
         tray_mouse::right_up,
         {"menu"}},
        {"double clicks leave it alone",
         tray_message::left_click_up,
         tray_message::right_click_up,
         tray_mouse::left_double,
         {}},
        {"any button's release",
         tray_message::mouse_up,
         tray_message::none,
         tray_mouse::middle_up,
         {"restore"}},
        {"a double click of either button",
         tray_message::none,
         tray_message::double_click,
         tray_mouse::right_double,
         {"menu"}},
        {"the defaults restore on a double click",
         tray_message::double_click,
         tray_message::none,
         tray_mouse::left_double,
         {"restore"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host and icon for each case keep earlier calls out of the comparison. Both
        // settings are assigned every time, also in the case named for the defaults.
        recording_host host;
        platform::tray_icon icon(host);
        icon.restore_on = c.restore_on;
        icon.popup_menu_on = c.menu_on;
        icon.mouse(c.action);
        EXPECT_EQ(host.calls, c.expected);
    }
}

} // namespace
