#pragma once
// The options dialog's command: fills the dialog from the settings, checks what the user
// typed before anything changes, and applies it to the running program at once: the
// settings (saved in one write), the proxy, the feed list file, the directories, the page
// generator's style and template (every stored page made again with them, the one on screen
// reloaded), the view, the worker pool, the news list's columns and the pages' style sheet.
// Main thread only.

#include "options/option_values.h"
#include "platform/desktop.h"
#include "platform/list_view.h"
#include "platform/tree_view.h"

#include <functional>
#include <string>

namespace orvik {

class feed_list_commands;
class feed_viewer;
class page_tabs;
class session;

struct options_parts {
    session* program = nullptr;
    platform::tree_view* tree = nullptr;
    platform::list_view* list = nullptr;
    feed_viewer* viewer = nullptr;
    page_tabs* tabs = nullptr;
    feed_list_commands* feed_commands = nullptr;
    platform::desktop* desktop = nullptr;
    options_dialog* dialog = nullptr;
    // What only the window can do:
    // every window of the program at `percent` of the size it was made with;
    std::function<void(int percent)> scale_windows;
    // the menu's "Использовать прокси" ticked or not;
    std::function<void(bool enabled)> show_proxy_choice;
    // the tree's and the list's fonts and colours from the settings;
    std::function<void()> apply_view_settings;
    // the scheduler's timer and the menu's update mode as the settings say;
    std::function<void()> apply_schedule;
    // whether the news list is shown, and showing or hiding it as F8 does.
    std::function<bool()> list_shown;
    std::function<void()> toggle_list;
    // Lets the window's messages through while pages are made again (may be empty).
    std::function<void()> process_messages;
};

class options_command {
public:
    explicit options_command(options_parts parts) : parts_(std::move(parts)) {}

    // Fills the dialog, shows it and applies what was confirmed. True when applied.
    bool show();
    // What keeps `fields` from being applied, in the user's words; "" when nothing. Saves
    // the current feed list when the fields name another one, as it is about to be replaced.
    std::string problem(const option_values& fields);
    // Applies fields that problem() accepted. False when a step failed; it was reported and
    // the settings hold what was chosen.
    bool apply(const option_values& fields);

private:
    // The feed list file the fields name, as the settings store it, when it is not the
    // current one; "" otherwise.
    std::string new_feed_list(const option_values& fields) const;
    std::string feeds_dir(const option_values& fields) const;
    std::string pages_dir(const option_values& fields) const;
    void store_settings(const option_values& fields, const option_numbers& numbers);
    void apply_page_generator();
    void apply_pool(const option_numbers& numbers);
    void apply_news_list(const option_values& fields);
    bool copy_page_style();
    // Every stored page made again with the shared generator, the one on screen reloaded.
    void remake_pages();
    void report(const std::string& text);

    options_parts parts_;
};

} // namespace orvik
