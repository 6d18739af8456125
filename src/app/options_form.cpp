#include "app/options_form.h"

#include "app/paged_dialog.h"

#include "platform/desktop.h"
#include "platform/qt/catalogue/qt_catalogue.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_text.h"
#include "sync/sync.h"
#include "sync/ttrss_client.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvik {

using platform::qt::qt_text;
using platform::qt::text;

using platform::qt::from_qt;
using platform::qt::to_qt;

namespace {

// An edit with its "..." chooser beside it, both starting disabled.
QHBoxLayout* path_row(QLineEdit*& edit, QPushButton*& button) {
    // The pointers come in by reference, so this sets the form's own members, such as Edit8 and
    // Button6. The new widgets have no parent until the row joins a page's layout.
    edit = new QLineEdit;
    button = new QPushButton("...");
    button->setFixedWidth(32);
    // This must agree with the unchecked state of a new check box: showing a false option changes
    // nothing in the box, so no signal would come to disable these controls later.
    edit->setEnabled(false);
    button->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(button);
    return row;
}

QLineEdit* password_edit() {
    auto* edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void set_text(QLineEdit* edit, const std::string& value) {
    edit->setText(to_qt(value));
}

std::string text_of(const QLineEdit* edit) {
    return from_qt(edit->text());
}

} // namespace

TOptionsForm::TOptionsForm(std::string css_dir, std::string templates_dir,
                           platform::desktop* desktop, QWidget* parent)
    : QDialog(parent), css_dir_(std::move(css_dir)), templates_dir_(std::move(templates_dir)) {
    setObjectName("OptionsForm");
    setWindowTitle(qt_text("options", "Настройки"));
    setModal(true);
    if (!desktop)
        own_desktop_ = std::make_unique<platform::qt::qt_desktop>(this);
    desktop_ = desktop ? desktop : own_desktop_.get();

    PageControl1 = new QTabWidget;
    PageControl1->addTab(look_page(), qt_text("options", "Оформление"));
    PageControl1->addTab(network_page(), qt_text("options", "Сеть"));
    PageControl1->addTab(more_page(), qt_text("options", "Дополнительно"));
    PageControl1->addTab(sync_page(), qt_text("options", "Синхронизация"));
    connect_enabling();

    lay_out_paged_dialog(*this, PageControl1, [this] { ok_pressed(); });
    resize(482, 546);
}

// A check still running ends within its time-out; its answer dies with the dialog.
TOptionsForm::~TOptionsForm() {
    // Destroying a std::thread that is still joinable ends the program, and the worker uses this
    // dialog to deliver its answer, so the join comes before any member is destroyed. Closing down
    // can therefore wait for a running check.
    if (checker_.joinable())
        checker_.join();
}

QWidget* TOptionsForm::look_page() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    CheckBox5 = new QCheckBox(qt_text("options", "Файл шаблона отображения:"));
    layout->addWidget(CheckBox5);
    layout->addLayout(path_row(Edit8, Button6));
    CheckBox7 = new QCheckBox(qt_text("options", "загружать цвета окон из шаблона"));
    CheckBox7->setEnabled(false);
    layout->addWidget(CheckBox7);
    layout->addSpacing(12);
    CheckBox2 = new QCheckBox(qt_text("options", "Файл стилей CSS (опционально):"));
    layout->addWidget(CheckBox2);
    layout->addLayout(path_row(Edit3, Button3));
    layout->addSpacing(12);
    auto* fonts = new QGroupBox(qt_text("options", "Шрифты"));
    auto* font_buttons = new QHBoxLayout(fonts);
    Button8 = new QPushButton(qt_text("options", "Список каналов..."));
    Button9 = new QPushButton(qt_text("options", "Список новостей..."));
    font_buttons->addWidget(Button8);
    font_buttons->addWidget(Button9);
    layout->addWidget(fonts);
    layout->addStretch();

    connect(Button6, &QPushButton::clicked, this,
            [this] { choose_file(Edit8, "*.xml", templates_dir_, false); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { choose_file(Edit3, "*.css", css_dir_, false); });
    connect(Button8, &QPushButton::clicked, this, [this] {
        if (tree_font_)
            tree_font_();
    });
    connect(Button9, &QPushButton::clicked, this, [this] {
        if (list_font_)
            list_font_();
    });
    return page;
}

QWidget* TOptionsForm::network_page() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    CheckBox1 = new QCheckBox(qt_text("options", "Использовать прокси-сервер"));
    layout->addWidget(CheckBox1);
    auto* proxy = new QFormLayout;
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit6 = new QLineEdit;
    Edit7 = password_edit();
    for (QLineEdit* edit : {Edit1, Edit2, Edit6, Edit7})
        edit->setEnabled(false);
    proxy->addRow(qt_text("options", "Адрес:"), Edit1);
    proxy->addRow(qt_text("options", "Порт:"), Edit2);
    proxy->addRow(qt_text("options", "Имя:"), Edit6);
    proxy->addRow(qt_text("options", "Пароль:"), Edit7);
    layout->addLayout(proxy);
    layout->addSpacing(12);
    auto* login = new QGroupBox(qt_text("options", "Авторизация"));
    auto* login_rows = new QFormLayout(login);
    Edit12 = new QLineEdit;
    Edit13 = password_edit();
    login_rows->addRow(qt_text("options", "Имя:"), Edit12);
    login_rows->addRow(qt_text("options", "Пароль:"), Edit13);
    layout->addWidget(login);
    layout->addStretch();
    return page;
}

QWidget* TOptionsForm::more_page() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(4);
    CheckBox18 = new QCheckBox(qt_text("options", "Прерывать закачку, если канал не изменялся"));
    CheckBox10 = new QCheckBox(qt_text("options", "Обновлять каналы по расписанию"));
    layout->addWidget(CheckBox18);
    layout->addWidget(CheckBox10);

    auto* numbers = new QFormLayout;
    Edit10 = new QLineEdit(to_qt(option_values().threads));
    Edit11 = new QLineEdit(to_qt(option_values().seconds));
    for (QLineEdit* edit : {Edit10, Edit11})
        edit->setMaximumWidth(60);
    numbers->addRow(qt_text("options", "Количество потоков загрузки:"), Edit10);
    numbers->addRow(qt_text("options", "Максимальное время ожидания загрузки (секунд):"), Edit11);
    keep_choice_ = new QComboBox;
    for (const std::string& caption : items::retention_captions(items::retention_choice::usual))
        keep_choice_->addItem(to_qt(caption));
    keep_number_ = new QLineEdit;
    keep_number_->setMaximumWidth(60);
    numbers->addRow(qt_text("options", "Новости, ушедшие из канала:"), keep_choice_);
    numbers->addRow(qt_text("options", "Дней или новостей:"), keep_number_);
    connect(keep_choice_, &QComboBox::currentIndexChanged, this, [this] {
        const int choice = keep_choice_->currentIndex() + 1;
        keep_number_->setEnabled(choice == static_cast<int>(items::retention_choice::days) ||
                                 choice == static_cast<int>(items::retention_choice::items));
    });
    layout->addLayout(numbers);

    CheckBox19 = new QCheckBox(qt_text("options", "Минимизировать программу при запуске"));
    CheckBox8 = new QCheckBox(qt_text("options", "Минимизировать при закрытии"));
    CheckBox11 = new QCheckBox(qt_text("options", "Отображать список новостей (F8)"));
    CheckBox12 =
        new QCheckBox(qt_text("options", "Отображать список новостей в полноэкранном режиме"));
    CheckBox17 =
        new QCheckBox(qt_text("options", "Автоматически сортировать список новостей по дате"));
    for (QCheckBox* box : {CheckBox19, CheckBox8, CheckBox11, CheckBox12, CheckBox17})
        layout->addWidget(box);

    auto* columns = new QGroupBox(qt_text("options", "Отображать колонки в списке новостей:"));
    auto* column_boxes = new QHBoxLayout(columns);
    CheckBox13 = new QCheckBox(qt_text("options", "Автор"));
    CheckBox14 = new QCheckBox(qt_text("options", "Тема"));
    CheckBox15 = new QCheckBox(qt_text("options", "Дата"));
    for (QCheckBox* box : {CheckBox13, CheckBox14, CheckBox15})
        column_boxes->addWidget(box);
    layout->addWidget(columns);
    CheckBox16 = new QCheckBox(qt_text("options", "Открывать ссылки в браузере"));
    layout->addWidget(CheckBox16);
    CheckBox20 =
        new QCheckBox(qt_text("options", "Сообщать о новых записях, когда окно неактивно"));
    layout->addWidget(CheckBox20);

    auto* scale = new QHBoxLayout;
    ComboBox1 = new QComboBox;
    ComboBox1->setEditable(true); // any other number may be typed
    for (const int percent : offered_scales)
        ComboBox1->addItem(QString::number(percent));
    scale->addWidget(new QLabel(qt_text("options", "Масштабировать окна программы, %")));
    scale->addWidget(ComboBox1);
    scale->addStretch();
    layout->addLayout(scale);
    auto* language = new QHBoxLayout;
    LanguageBox = new QComboBox;
    LanguageBox->setObjectName("LanguageBox");
    // The languages by their own names; the data is the setting's value.
    LanguageBox->addItem(qt_text("options", "Автоматически"), QString());
    LanguageBox->addItem(QString::fromUtf8("Русский"), QString("ru"));
    LanguageBox->addItem(QString("English"), QString("en"));
    for (const std::string& code : catalogue_languages(catalogue_dirs()))
        if (code != english_language) {
            const QString name = QString::fromStdString(code);
            LanguageBox->addItem(QLocale(name).nativeLanguageName(), name);
        }
    language->addWidget(new QLabel(qt_text("options", "Язык интерфейса")));
    language->addWidget(LanguageBox);
    language->addStretch();
    layout->addLayout(language);
    layout->addWidget(new QLabel(qt_text("options", "(может потребоваться перезапуск программы)")));

    auto* paths = new QGridLayout;
    CheckBox3 = new QCheckBox(qt_text("options", "Путь к файлам RSS:"));
    CheckBox4 = new QCheckBox(qt_text("options", "Путь к файлам HTML:"));
    CheckBox6 = new QCheckBox(qt_text("options", "Путь к файлу каналов OPML:"));
    paths->addWidget(CheckBox3, 0, 0);
    paths->addLayout(path_row(Edit4, Button4), 0, 1);
    paths->addWidget(CheckBox4, 1, 0);
    paths->addLayout(path_row(Edit5, Button5), 1, 1);
    paths->addWidget(CheckBox6, 2, 0);
    paths->addLayout(path_row(Edit9, Button7), 2, 1);
    layout->addLayout(paths);
    layout->addStretch();

    connect(Button4, &QPushButton::clicked, this, [this] { choose_folder(Edit4); });
    connect(Button5, &QPushButton::clicked, this, [this] { choose_folder(Edit5); });
    connect(Button7, &QPushButton::clicked, this,
            [this] { choose_file(Edit9, "*.opml", "", true); });
    return page;
}

QWidget* TOptionsForm::sync_page() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    CheckBox21 = new QCheckBox(qt_text("options", "Синхронизировать с сервером Tiny Tiny RSS"));
    layout->addWidget(CheckBox21);
    auto* account = new QFormLayout;
    Edit14 = new QLineEdit;
    Edit14->setPlaceholderText("http://host/tt-rss/");
    Edit15 = new QLineEdit;
    Edit16 = password_edit();
    account->addRow(qt_text("options", "Адрес сервера:"), Edit14);
    account->addRow(qt_text("options", "Логин:"), Edit15);
    account->addRow(qt_text("options", "Пароль:"), Edit16);
    layout->addLayout(account);
    Label2 = new QLabel;
    Label2->setWordWrap(true);
    Label2->setStyleSheet("color: #a04000;");
    Label2->hide();
    layout->addWidget(Label2);
    auto* check_row = new QHBoxLayout;
    Button10 = new QPushButton(qt_text("options", "Проверить"));
    check_row->addWidget(Button10);
    check_row->addStretch();
    layout->addLayout(check_row);
    Label3 = new QLabel;
    Label3->setWordWrap(true);
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(Label3);
    for (QWidget* control : std::initializer_list<QWidget*>{Edit14, Edit15, Edit16, Button10})
        control->setEnabled(false);
    layout->addSpacing(12);
    auto* note = new QLabel(
        qt_text("options", "Каналы и отметки о прочтении сверяются с сервером при запуске, "
                           "после каждого обновления и по команде «Синхронизировать»."));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();

    connect(Edit14, &QLineEdit::textChanged, this, [this] { show_address_warning(); });
    connect(Button10, &QPushButton::clicked, this, [this] { check_account(); });
    return page;
}

void TOptionsForm::show_address_warning() {
    const std::string address = platform::qt::to_utf8(text_of(Edit14));
    const bool in_clear = !address.empty() && sync::password_in_clear(address);
    Label2->setText(in_clear
                        ? qt_text("options", "Пароль будет передаваться по сети незашифрованным: "
                                             "адрес начинается с http://, а не с https://.")
                        : QString());
    Label2->setHidden(!in_clear); // no gap when there is nothing to say
}

void TOptionsForm::check_account() {
    if (checking_)
        return;
    option_values typed;
    take_fields(typed);
    typed.sync_enabled = true; // a check before switching on is checked as if on
    ++checks_;
    if (const std::string problem = sync_account_problem(typed); !problem.empty()) {
        show_check(checks_, false, to_qt(problem));
        return;
    }
    const sync::account account{platform::qt::to_utf8(typed.sync_server),
                                platform::qt::to_utf8(typed.sync_user),
                                platform::qt::to_utf8(typed.sync_password)};
    // The one before has answered: the button was off until it did.
    if (checker_.joinable())
        checker_.join();
    checking_ = true;
    Button10->setEnabled(false);
    Label3->setStyleSheet(QString());
    Label3->setText(qt_text("options", "Проверка..."));
    checker_ = std::thread([this, account, check = checks_, timeout = check_timeout_ms] {
        const sync::sync_result found = sync::check_account(account, timeout);
        const QString said =
            found.ok ? qt_text("options",
                               "Соединение установлено: уровень API %1, каналов на сервере: %2.")
                           .arg(found.api_level)
                           .arg(found.server_feeds)
                     : QString::fromStdString(found.reason);
        // Queued to the dialog's thread; the destructor joins this thread first.
        QMetaObject::invokeMethod(
            this,
            [this, check, ok = found.ok, said] {
                checking_ = false;
                Button10->setEnabled(CheckBox21->isChecked());
                show_check(check, ok, said);
            },
            Qt::QueuedConnection);
    });
}

void TOptionsForm::show_check(int check, bool ok, const QString& said) {
    // If a check has number 2 and show_fields then raises checks_ to 3, its answer arrives as 2,
    // differs and is dropped. Without this, the result for one account could appear beside
    // another.
    if (check != checks_)
        return;
    Label3->setStyleSheet(ok ? QString() : QString("color: #b00020;"));
    Label3->setText(said);
}

// Each box enables what belongs to it, also when the fields are shown.
void TOptionsForm::connect_enabling() {
    // Each row pairs a box with the controls that are enabled exactly while it is checked. A
    // control added to a page under such a box belongs here too, and should start disabled.
    const std::pair<QCheckBox*, std::vector<QWidget*>> rules[] = {
        {CheckBox1, {Edit1, Edit2, Edit6, Edit7}},
        {CheckBox2, {Edit3, Button3}},
        {CheckBox5, {Edit8, Button6, CheckBox7}},
        {CheckBox3, {Edit4, Button4}},
        {CheckBox4, {Edit5, Button5}},
        {CheckBox6, {Edit9, Button7}},
        {CheckBox21, {Edit14, Edit15, Edit16, Button10}},
    };
    // The lambda holds its own copy of the control list, because the rules array is gone when this
    // function returns. The signal fires on a change of state only, whether by the user or by
    // setChecked.
    for (const auto& [box, controls] : rules)
        connect(box, &QCheckBox::toggled, this, [controls](bool checked) {
            for (QWidget* control : controls)
                control->setEnabled(checked);
        });
}

void TOptionsForm::choose_file(QLineEdit* edit, const char* pattern, const std::string& dir,
                               bool reread_note) {
    std::vector<platform::file_filter> filters{{pattern, pattern}, {"*.*", "*.*"}};
    const auto chosen =
        desktop_->open_file_dialog(from_qt(qt_text("options", "Открыть")), filters, dir);
    if (!chosen)
        return;
    set_text(edit, *chosen);
    if (reread_note)
        desktop_->message_box(
            from_qt(qt_text("options",
                            "Изменения вступят в силу только после повторного\nчтения каналов")),
            from_qt(qt_text("options", "Сообщение")), platform::message_buttons::ok,
            platform::message_icon::information);
}

void TOptionsForm::choose_folder(QLineEdit* edit) {
    const auto chosen =
        desktop_->folder_dialog(from_qt(qt_text("options", "Выберите папку:")), text_of(edit));
    if (!chosen)
        return;
    std::string folder = *chosen;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    set_text(edit, folder);
}

void TOptionsForm::set_font_commands(std::function<void()> tree_font,
                                     std::function<void()> list_font) {
    // A later call replaces both commands; an empty one makes its button do nothing.
    tree_font_ = std::move(tree_font);
    list_font_ = std::move(list_font);
}

namespace {

// Each control and the field it shows, for filling the dialog and taking it back alike.
template <class Control, class T> struct control_field {
    // These point to members of the classes, not to live widgets, so the tables can be constants
    // and are applied to a form with this->*. They stand outside the class and can name its
    // widgets only because those are public.
    Control* TOptionsForm::*control;
    T option_values::*field;
};

// A box listed here is both shown and read back; one left out would be neither. The order does not
// matter, since setChecked also works on a box that is disabled at the time.
constexpr control_field<QCheckBox, bool> boxes[] = {
    {&TOptionsForm::CheckBox5, &option_values::templates_enabled},
    {&TOptionsForm::CheckBox7, &option_values::template_colors},
    {&TOptionsForm::CheckBox2, &option_values::styles_enabled},
    {&TOptionsForm::CheckBox1, &option_values::proxy_enabled},
    {&TOptionsForm::CheckBox18, &option_values::auto_release},
    {&TOptionsForm::CheckBox10, &option_values::schedule_enabled},
    {&TOptionsForm::CheckBox19, &option_values::start_minimized},
    {&TOptionsForm::CheckBox8, &option_values::minimize_on_close},
    {&TOptionsForm::CheckBox11, &option_values::list_shown},
    {&TOptionsForm::CheckBox12, &option_values::list_full_screen},
    {&TOptionsForm::CheckBox17, &option_values::list_sorted},
    {&TOptionsForm::CheckBox13, &option_values::author_column},
    {&TOptionsForm::CheckBox14, &option_values::category_column},
    {&TOptionsForm::CheckBox15, &option_values::date_column},
    {&TOptionsForm::CheckBox16, &option_values::external_open},
    {&TOptionsForm::CheckBox20, &option_values::notifications},
    {&TOptionsForm::CheckBox3, &option_values::own_feeds_dir},
    {&TOptionsForm::CheckBox4, &option_values::own_pages_dir},
    {&TOptionsForm::CheckBox6, &option_values::own_feed_list},
    {&TOptionsForm::CheckBox21, &option_values::sync_enabled},
};

// Numbers such as the port, the threads and the seconds travel as plain text like the rest;
// nothing is parsed or corrected on the way in or out.
constexpr control_field<QLineEdit, std::string> edits[] = {
    {&TOptionsForm::Edit8, &option_values::templates_file},
    {&TOptionsForm::Edit3, &option_values::styles_file},
    {&TOptionsForm::Edit1, &option_values::proxy_adress},
    {&TOptionsForm::Edit2, &option_values::proxy_port},
    {&TOptionsForm::Edit6, &option_values::proxy_user},
    {&TOptionsForm::Edit7, &option_values::proxy_password},
    {&TOptionsForm::Edit12, &option_values::download_user},
    {&TOptionsForm::Edit13, &option_values::download_password},
    {&TOptionsForm::Edit10, &option_values::threads},
    {&TOptionsForm::Edit11, &option_values::seconds},
    {&TOptionsForm::Edit4, &option_values::feeds_dir},
    {&TOptionsForm::Edit5, &option_values::pages_dir},
    {&TOptionsForm::Edit9, &option_values::feed_list_file},
    {&TOptionsForm::Edit14, &option_values::sync_server},
    {&TOptionsForm::Edit15, &option_values::sync_user},
    {&TOptionsForm::Edit16, &option_values::sync_password},
};

} // namespace

void TOptionsForm::show_fields(const option_values& fields) {
    for (const auto& [box, field] : boxes)
        (this->*box)->setChecked(fields.*field);
    for (const auto& [edit, field] : edits)
        set_text(this->*edit, fields.*field);
    ComboBox1->setCurrentText(to_qt(fields.scale));
    LanguageBox->setCurrentIndex(std::max(0, LanguageBox->findData(to_qt(fields.language))));
    // The settings' list begins with the usual rule: a feed's own "as in the settings" is not
    // in it.
    keep_choice_->setCurrentIndex(static_cast<int>(fields.keep.choice) - 1);
    keep_number_->setText(to_qt(fields.keep.number));
    keep_number_->setEnabled(fields.keep.choice == items::retention_choice::days ||
                             fields.keep.choice == items::retention_choice::items);
    // The answer of a check of what was shown before is not of these fields.
    ++checks_;
    Label3->clear();
    show_address_warning();
}

void TOptionsForm::take_fields(option_values& fields) const {
    for (const auto& [box, field] : boxes)
        fields.*field = (this->*box)->isChecked();
    for (const auto& [edit, field] : edits)
        fields.*field = text_of(this->*edit);
    fields.scale = from_qt(ComboBox1->currentText());
    fields.language = from_qt(LanguageBox->currentData().toString());
    fields.keep.choice = static_cast<items::retention_choice>(keep_choice_->currentIndex() + 1);
    fields.keep.number = from_qt(keep_number_->text());
}

bool TOptionsForm::run(option_values& fields, const check& accept) {
    show_fields(fields);
    PageControl1->setCurrentIndex(0);
    // Centres the dialog over its parent. With the parent's centre at (600, 400) and a dialog of
    // 482 by 546, whose own centre is (240, 272), the top left corner goes to (360, 128).
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    // The pointer refers to the caller's check and is valid only during this call, so it is set
    // just before the modal loop and cleared right after it.
    accept_ = &accept;
    // exec runs an event loop of its own, in which the queued answers of account checks are
    // delivered while the dialog is open.
    const bool confirmed = exec() == QDialog::Accepted;
    accept_ = nullptr;
    // The caller's fields are written only here, after Ok went through; cancelling leaves them
    // untouched.
    if (confirmed)
        take_fields(fields);
    return confirmed;
}

void TOptionsForm::ok_pressed() {
    if (accept_ && *accept_) {
        option_values typed;
        take_fields(typed);
        if (const std::string problem = (*accept_)(typed); !problem.empty()) {
            desktop_->message_box(problem, from_qt(qt_text("options", "Настройки")),
                                  platform::message_buttons::ok, platform::message_icon::warning);
            return;
        }
    }
    accept();
}

} // namespace orvik
