#pragma once
// Desktop services over Qt's dialogs, clipboard and QDesktopServices.

#include "platform/desktop.h"

class QWidget;

namespace platform::qt {

class qt_desktop final : public desktop {
public:
    // Dialogs are shown over `parent` (may be null).
    explicit qt_desktop(QWidget* parent) : parent_(parent) {}

    message_result message_box(const std::string& text, const std::string& caption,
                               message_buttons buttons, message_icon icon) override;
    message_result message_box_with_check(const std::string& text, const std::string& caption,
                                          message_buttons buttons, message_icon icon,
                                          const std::string& check_text, bool& checked) override;
    std::optional<std::string> open_file_dialog(const std::string& caption,
                                                const std::vector<file_filter>& filters,
                                                const std::string& initial_path) override;
    std::optional<std::string> save_file_dialog(const std::string& caption,
                                                const std::vector<file_filter>& filters,
                                                const std::string& initial_path) override;
    std::optional<std::string> folder_dialog(const std::string& caption,
                                             const std::string& initial_path) override;
    std::string clipboard_text() override;
    void set_clipboard_text(const std::string& text) override;
    bool shell_open(const std::string& address) override;
    void set_busy(bool busy) override;

private:
    // Not owned, and used again for each dialog, so it must live as long as dialogs can be asked
    // for; null gives dialogs without a parent window.
    QWidget* parent_;
};

} // namespace platform::qt
