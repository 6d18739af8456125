#pragma once
// Desktop services the program's commands need: message boxes, file and folder dialogs,
// the clipboard and opening addresses or files with the user's own programs. All texts
// are windows-1251, as everywhere inside the program; the implementation converts.

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class message_icon { none, information, warning, error, question };
enum class message_buttons { ok, ok_cancel, yes_no, yes_no_cancel };
enum class message_result { ok, cancel, yes, no };

// One entry of a file dialog's filter: "OPML files" with patterns "*.opml *.xml".
struct file_filter {
    std::string caption;
    std::string patterns;
};

class desktop {
public:
    virtual ~desktop() = default;

    virtual message_result message_box(const std::string& text, const std::string& caption,
                                       message_buttons buttons, message_icon icon) = 0;
    // As message_box, with a check box of `check_text` under the text: `checked` is how it
    // starts and how the user left it. Without one of its own, the box alone.
    virtual message_result message_box_with_check(const std::string& text,
                                                  const std::string& caption,
                                                  message_buttons buttons, message_icon icon,
                                                  const std::string& check_text, bool& checked) {
        (void)check_text;
        (void)checked;
        return message_box(text, caption, buttons, icon);
    }

    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> open_file_dialog(const std::string& caption,
                                                        const std::vector<file_filter>& filters,
                                                        const std::string& initial_path) = 0;
    virtual std::optional<std::string> save_file_dialog(const std::string& caption,
                                                        const std::vector<file_filter>& filters,
                                                        const std::string& initial_path) = 0;
    virtual std::optional<std::string> folder_dialog(const std::string& caption,
                                                     const std::string& initial_path) = 0;

    virtual std::string clipboard_text() = 0;
    virtual void set_clipboard_text(const std::string& text) = 0;

    // Opens an address or a file with the program the user chose for it (the shell's
    // "open"). False when nothing could open it.
    virtual bool shell_open(const std::string& address) = 0;

    // Shows the busy cursor while a long command runs.
    virtual void set_busy(bool busy) = 0;
};

} // namespace platform
