#pragma once
// The options dialog: four pages of settings ("Оформление", "Сеть", "Дополнительно",
// "Синхронизация"). It only shows and takes back an option_values and asks the command
// whether "Ok" may close it; the command applies. The one thing it does itself is the sync
// page's "Проверить", which tries the account typed on a thread of its own.

#include "options/option_values.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <thread>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace platform {
class desktop;
}

namespace orvik {

class TOptionsForm : public QDialog, public options_dialog {
    Q_OBJECT
public:
    // The choosers open in `css_dir` and `templates_dir`; messages and choosers go through
    // `desktop`, or the dialog's own when null.
    TOptionsForm(std::string css_dir, std::string templates_dir,
                 platform::desktop* desktop = nullptr, QWidget* parent = nullptr);
    ~TOptionsForm() override;

    bool run(option_values& fields, const check& accept) override;
    // The buttons "Шрифт..." of the tree and of the news list.
    void set_font_commands(std::function<void()> tree_font, std::function<void()> list_font);

    void show_fields(const option_values& fields);
    void take_fields(option_values& fields) const;
    // "Ok": closes when the check finds nothing wrong, else says what is.
    void ok_pressed();
    // "Проверить": logs in with the account typed, off the main thread; Label3 says what was
    // found, or why not, when the answer comes.
    void check_account();
    // How long "Проверить" waits for the server.
    long check_timeout_ms = 10000;

    // The widgets, named as the form names them, for the tests.
    QTabWidget* PageControl1 = nullptr;
    // "Оформление"
    QCheckBox* CheckBox5 = nullptr; // template file
    QLineEdit* Edit8 = nullptr;
    QPushButton* Button6 = nullptr;
    QCheckBox* CheckBox7 = nullptr; // colours from the template
    QCheckBox* CheckBox2 = nullptr; // style file
    QLineEdit* Edit3 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button8 = nullptr; // tree font
    QPushButton* Button9 = nullptr; // list font
    // "Сеть"
    QCheckBox* CheckBox1 = nullptr; // proxy
    QLineEdit* Edit1 = nullptr;     // address
    QLineEdit* Edit2 = nullptr;     // port
    QLineEdit* Edit6 = nullptr;     // user
    QLineEdit* Edit7 = nullptr;     // password
    QLineEdit* Edit12 = nullptr;    // the servers' user
    QLineEdit* Edit13 = nullptr;    // the servers' password
    // "Дополнительно"
    QCheckBox* CheckBox18 = nullptr; // auto release
    QCheckBox* CheckBox10 = nullptr; // schedule
    QLineEdit* Edit10 = nullptr;     // threads
    QLineEdit* Edit11 = nullptr;     // seconds
    QCheckBox* CheckBox19 = nullptr; // minimised at start
    QCheckBox* CheckBox8 = nullptr;  // minimised on close
    QCheckBox* CheckBox11 = nullptr; // news list shown
    QCheckBox* CheckBox12 = nullptr; // news list in full screen
    QCheckBox* CheckBox17 = nullptr; // sorted by date
    QCheckBox* CheckBox13 = nullptr; // author column
    QCheckBox* CheckBox14 = nullptr; // category column
    QCheckBox* CheckBox15 = nullptr; // date column
    QCheckBox* CheckBox16 = nullptr; // links in the browser
    QCheckBox* CheckBox20 = nullptr; // notices of new items
    QComboBox* ComboBox1 = nullptr;  // scale
    // The language, from the next start on.
    QComboBox* LanguageBox = nullptr;
    QComboBox* keep_choice_ = nullptr; // how long items are kept after they leave a feed
    QLineEdit* keep_number_ = nullptr;
    QCheckBox* CheckBox3 = nullptr; // own feeds directory
    QLineEdit* Edit4 = nullptr;
    QPushButton* Button4 = nullptr;
    QCheckBox* CheckBox4 = nullptr; // own pages directory
    QLineEdit* Edit5 = nullptr;
    QPushButton* Button5 = nullptr;
    QCheckBox* CheckBox6 = nullptr; // own feed list file
    QLineEdit* Edit9 = nullptr;
    QPushButton* Button7 = nullptr;
    // "Синхронизация"
    QCheckBox* CheckBox21 = nullptr; // sync on
    QLineEdit* Edit14 = nullptr;     // the server's address, as typed
    QLineEdit* Edit15 = nullptr;     // login
    QLineEdit* Edit16 = nullptr;     // password
    QLabel* Label2 = nullptr;        // the password travels unencrypted
    QPushButton* Button10 = nullptr; // "Проверить"
    QLabel* Label3 = nullptr;        // what the check found

private:
    QWidget* look_page();
    QWidget* network_page();
    QWidget* more_page();
    QWidget* sync_page();
    void show_address_warning();
    void show_check(int check, bool ok, const QString& said);
    void connect_enabling();
    void choose_file(QLineEdit* edit, const char* pattern, const std::string& dir,
                     bool reread_note);
    void choose_folder(QLineEdit* edit);

    std::string css_dir_;
    std::string templates_dir_;
    std::unique_ptr<platform::desktop> own_desktop_;
    platform::desktop* desktop_;
    std::function<void()> tree_font_;
    std::function<void()> list_font_;
    const check* accept_ = nullptr;
    std::thread checker_;
    // Numbers the checks, so that the answer of one begun before the dialog was filled
    // again is not shown.
    int checks_ = 0;
    bool checking_ = false;
};

} // namespace orvik
