#pragma once
// The program's commands as one table: each row names a command (its action name),
// gives its caption, keys, hint and image, the menus and bars it stands in, and what it
// does. The window builds its menus, tool bars and context menus from the table in one
// pass; the help's table of keys is checked against it. No Qt.

#include <functional>
#include <string>
#include <vector>

namespace orvik {

// The menus and bars a command can stand in. A submenu is a place of its own.
enum class command_place {
    file_menu,
    file_exchange, // "&Импорт/Экспорт каналов"
    view_menu,
    feeds_menu,
    feeds_automatic, // "&Автоматическое обновление"
    tabs_menu,
    links_menu,
    help_menu,
    tool_bar,
    navigation_bar,
    list_menu,
    list_colors, // "Цвет"
    tree_menu,
    tree_exchange, // "Импорт/Экспорт"
    tree_debug,    // "Отладка"
    tab_menu,
    tray_menu,
};

// A menu or bar: its caption, and for a submenu the menu it opens from and its slot there.
struct place_row {
    command_place place;
    const char* caption; // UTF-8; "" for bars and context menus
    command_place parent;
    int slot; // in the parent; 0 for a top place
    // The command run by a double click or Enter on the menu's owner ("" when none).
    const char* default_command;
};
const std::vector<place_row>& command_places();

// Where a command stands: a slot orders the place's entries; slots in another hundred
// start a new group, set off by a separator. A caption here replaces the command's own.
struct placement {
    command_place place;
    int slot;
    const char* caption = nullptr;
};

// The images the window draws from its style.
enum class command_image {
    none,
    forward,
    back,
    close,
    reload,
    apply,
    stop,
    home,
    up,
    down,
    new_file,
    new_folder,
    trash,
    pause,
    maximize,
};

struct command {
    std::string name;    // the action's name, "MTRefreshAction"
    std::string caption; // UTF-8
    // Keys in Qt's portable text ("Ctrl+Shift+K"); "Num" stands for the keypad.
    std::string keys;
    std::string hint; // UTF-8, for the status bar and the tool tip
    command_image image = command_image::none;
    std::vector<placement> places;
    std::function<void()> run;
    // For a command that switches something on or off: whether it is on now.
    std::function<bool()> checked{};
    // A command kept out of sight (its keys still work where it has them).
    bool hidden = false;
};

class workspace;
// The table over `space`'s command objects.
std::vector<command> make_commands(workspace& space);

} // namespace orvik
