#pragma once
// The about box ("О программе"): the program's icon, name, version and maker, and a link
// to the program's own help page, opened by the desktop. Shown modally over the main
// window; "Ok" (also Enter and Escape) closes it.

#include "platform/desktop.h"

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace orvik {

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // `help_address` is what the web link opens through `desktop`.
    TAboutForm(platform::desktop& desktop, std::string help_address, QWidget* owner);

    // Centres the box on its owner and shows it modally.
    void show_modal();

    const std::string& help_address() const { return help_address_; }
    QLabel* web_link() const { return WebLabel; }
    QPushButton* ok_button() const { return OkButton; }

private:
    platform::desktop& desktop_;
    std::string help_address_;
    QLabel* WebLabel = nullptr;
    QPushButton* OkButton = nullptr;
};

} // namespace orvik
