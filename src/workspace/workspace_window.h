#pragma once
// What the workspace asks of the window beyond the reading commands' controls: its own
// dialogs and windows, its fonts and scale, its tool bar, and the end of the program. The
// Qt main window implements it; tests may use a fake. Main thread only.

#include "browse/reading_window.h"
#include "view/news_search.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvik {

// A font the user picked: the family, the character height in pixels and the colour as
// the settings keep it (0: the window's own text colour).
struct chosen_font {
    std::string family;
    int pixel_height = 0;
    std::int32_t color = 0;
};

// A saved search as its dialog edits it (windows-1251).
struct saved_search_fields {
    std::string name;
    std::string query;
};

class workspace_window : public reading_window {
public:
    // The windows and dialogs of the window's own.
    virtual void show_log_window() = 0;
    virtual void show_links_window() = 0;
    virtual void hide_links_window() = 0;
    virtual void show_about_box() = 0;
    virtual void show_import_dialog() = 0;
    virtual void show_highlight_dialog() = 0;
    // The find bar for the page of the active tab.
    virtual void find_in_page() = 0;
    // The search dialog; `selection` preset to searching the selection, or unset when
    // nothing is selected. Nothing when the user cancelled.
    virtual std::optional<search_query> ask_search(std::optional<bool> selection) = 0;
    // The saved search dialog with `fields` filled in; what the user left there, nothing
    // when cancelled.
    virtual std::optional<saved_search_fields>
    ask_saved_search(const saved_search_fields& fields) = 0;
    // Runs `work` with the user's input held back; Escape or closing the window set
    // `running` to false.
    virtual void run_with_input_held(bool& running, const std::function<void()>& work) = 0;
    // Lets the window repaint and serve the workers' calls; the user's input only with
    // `user_input` (under run_with_input_held, which filters it).
    virtual void process_events(bool user_input) = 0;

    // The tool bar (shown, with captions) and the tray icon (hiding the minimised window)
    // as the settings say.
    virtual void apply_shell_settings() = 0;
    virtual std::optional<chosen_font> choose_font(bool tree) = 0;
    // Fonts and colours of the tree and the list from the settings.
    virtual void apply_view_settings() = 0;
    // Every window at `percent` of the size it was made with.
    virtual void scale_windows(int percent) = 0;

    // Closes as a close with Alt held does; `quit` also ends the program when the window
    // is hidden.
    virtual void close_program(bool quit) = 0;
};

} // namespace orvik
