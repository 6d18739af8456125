#pragma once
// The feed dialog: address, title, description and folder; the schedule; the user name
// and password. It only shows and takes back a feed_form; the commands do the rest.

#include "manage/feed_form.h"
#include "workspace/feed_lookup.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace orvik {

class TFeedForm : public QDialog, public feed_dialog {
    Q_OBJECT
public:
    explicit TFeedForm(QWidget* parent = nullptr);

    // Lets "Ok" look a new feed's address up through `lookup`.
    void enable_lookups(feed_lookup lookup);
    bool looking_up() const { return looking_up_; }

    // Shows the fields, runs modally and, when confirmed, takes the typed values back.
    bool run(feed_form& fields) override;
    // "Ok": closes the dialog unless the address is none.
    void accept_checked();

    // The widgets, named as the form names them, for the tests.
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;        // title
    QLineEdit* Edit2 = nullptr;        // address
    QLineEdit* Edit3 = nullptr;        // description
    QComboBox* ComboBox1 = nullptr;    // folder
    QCheckBox* CheckBox1 = nullptr;    // automatic update
    QComboBox* ComboBox4 = nullptr;    // days
    QComboBox* ComboBox3 = nullptr;    // hours
    QComboBox* ComboBox2 = nullptr;    // minutes
    QLabel* Label9 = nullptr;          // date of the last update
    QLineEdit* Edit4 = nullptr;        // user
    QLineEdit* Edit5 = nullptr;        // password
    QComboBox* keep_choice_ = nullptr; // how long items are kept after they leave the feed
    QLineEdit* keep_number_ = nullptr; // days or items

    // Puts the fields into the widgets and takes them back; run() does both around the
    // modal loop.
    void show_fields(const feed_form& fields);
    void take_fields(feed_form& fields) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* main_page();
    QWidget* schedule_page();
    QWidget* login_page();
    QWidget* keeping_page();
    void CheckBox1Click();
    void Edit2Change();
    void look_up(const std::string& address);
    void looked_up(const looked_up_feed& found);
    void take_link(const std::string& title, const std::string& address);

    QFormLayout* main_rows_ = nullptr;
    bool title_typed_ = false;
    bool look_up_ = false;
    feed_lookup lookup_;
    bool looking_up_ = false;
    QString caption_;
    QString filled_title_; // what the address last put into the title field
};

} // namespace orvik
