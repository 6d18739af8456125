#include "app/feed_form.h"

#include "app/paged_dialog.h"

#include "platform/qt/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace orvik {

using platform::qt::qt_text;
using platform::qt::text;

using platform::qt::from_qt;
using platform::qt::to_qt;

namespace {

// The list starts disabled to match a check box that starts unchecked; CheckBox1Click() switches
// it from then on.
QComboBox* number_list(const QStringList& numbers) {
    auto* list = new QComboBox;
    list->setEditable(true); // any number may be typed
    list->addItems(numbers);
    list->setEnabled(false);
    list->setCurrentText("0");
    return list;
}

// Both ends are included: range(24) gives the 25 entries "0" to "24".
QStringList range(int last) {
    QStringList numbers;
    for (int i = 0; i <= last; ++i)
        numbers << QString::number(i);
    return numbers;
}

} // namespace

TFeedForm::TFeedForm(QWidget* parent) : QDialog(parent) {
    setObjectName("FeedForm");
    setModal(true);
    PageControl1 = new QTabWidget;
    PageControl1->addTab(main_page(), qt_text("feed", "Основные свойства"));
    PageControl1->addTab(schedule_page(), qt_text("feed", "Расписание"));
    PageControl1->addTab(login_page(), qt_text("feed", "Авторизация"));
    PageControl1->addTab(keeping_page(), qt_text("feed", "Хранение"));

    lay_out_paged_dialog(*this, PageControl1, [this] { accept_checked(); });
    resize(440, 260);
}

QWidget* TFeedForm::main_page() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    main_rows_ = form;
    Edit2 = new QLineEdit;
    Edit1 = new QLineEdit;
    Edit3 = new QLineEdit;
    ComboBox1 = new QComboBox;
    ComboBox1->setEditable(true); // a new folder's name may be typed
    form->addRow(text("URL:"), Edit2);
    form->addRow(qt_text("feed", "Название:"), Edit1);
    form->addRow(qt_text("feed", "Описание:"), Edit3);
    form->addRow(qt_text("feed", "Каталог:"), ComboBox1);
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    connect(Edit1, &QLineEdit::textEdited, this, [this] { title_typed_ = true; });
    return page;
}

QWidget* TFeedForm::schedule_page() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    CheckBox1 = new QCheckBox(qt_text("feed", "Выполнять автоматическое обновление"));
    ComboBox4 = number_list(range(30));
    ComboBox3 = number_list(range(24));
    ComboBox2 =
        number_list({"0", "5", "6", "7", "8", "9", "10", "15", "20", "30", "40", "50", "60"});
    Label9 = new QLabel(qt_text("feed", "неизвестно"));
    form->addRow(CheckBox1);
    form->addRow(qt_text("feed", "Дней:"), ComboBox4);
    form->addRow(qt_text("feed", "Часов:"), ComboBox3);
    form->addRow(qt_text("feed", "Минут:"), ComboBox2);
    form->addRow(qt_text("feed", "Дата последнего обновления:"), Label9);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    return page;
}

QWidget* TFeedForm::login_page() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    Edit4 = new QLineEdit;
    Edit5 = new QLineEdit;
    Edit5->setEchoMode(QLineEdit::Password);
    form->addRow(qt_text("feed", "Имя:"), Edit4);
    form->addRow(qt_text("feed", "Пароль:"), Edit5);
    return page;
}

void TFeedForm::enable_lookups(feed_lookup lookup) {
    lookup_ = std::move(lookup);
}

QWidget* TFeedForm::keeping_page() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    keep_choice_ = new QComboBox;
    for (const std::string& caption :
         items::retention_captions(items::retention_choice::as_settings))
        keep_choice_->addItem(to_qt(caption));
    keep_number_ = new QLineEdit;
    form->addRow(qt_text("feed", "Новости, ушедшие из канала:"), keep_choice_);
    form->addRow(qt_text("feed", "Дней или новостей:"), keep_number_);
    const auto follow = [this] {
        const auto choice = static_cast<items::retention_choice>(keep_choice_->currentIndex());
        keep_number_->setEnabled(choice == items::retention_choice::days ||
                                 choice == items::retention_choice::items);
    };
    connect(keep_choice_, &QComboBox::currentIndexChanged, this, follow);
    follow();
    return page;
}

void TFeedForm::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    for (QComboBox* list : {ComboBox4, ComboBox3, ComboBox2})
        list->setEnabled(on);
}

// The title follows the address as it is typed, until the user types a title or one was
// given (a found link's): "h", the first key of an address, is no name to keep.
void TFeedForm::Edit2Change() {
    if (title_typed_ || Edit1->text() != filled_title_)
        return;
    feed_form fields;
    fields.address = from_qt(Edit2->text());
    address_edited(fields);
    filled_title_ = to_qt(fields.title);
    Edit1->setText(filled_title_);
}

void TFeedForm::show_fields(const feed_form& fields) {
    setWindowTitle(to_qt(fields.caption));
    // The title first, so that a given address does not replace it with the site name.
    title_typed_ = fields.title_typed;
    look_up_ = fields.look_up && lookup_;
    filled_title_.clear();
    Edit1->setText(to_qt(fields.title));
    Edit2->setText(to_qt(fields.address));
    // Each showing starts on the address, not on the page the last one ended on.
    PageControl1->setCurrentIndex(0);
    Edit2->setEnabled(fields.address_enabled && !fields.folder_only);
    // A folder has a name and a schedule for its feeds, no address or login.
    const bool feed_fields = !fields.folder_only;
    for (QWidget* row : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3),
                         static_cast<QWidget*>(ComboBox1)})
        main_rows_->setRowVisible(row, feed_fields);
    PageControl1->setTabVisible(2, feed_fields);
    Edit3->setText(to_qt(fields.description));
    ComboBox1->clear();
    for (const std::string& folder : fields.folders)
        ComboBox1->addItem(to_qt(folder));
    ComboBox1->setCurrentText(to_qt(fields.folder));
    CheckBox1->setChecked(fields.auto_update);
    CheckBox1Click();
    ComboBox4->setCurrentText(to_qt(fields.days));
    ComboBox3->setCurrentText(to_qt(fields.hours));
    ComboBox2->setCurrentText(to_qt(fields.minutes));
    Label9->setText(to_qt(fields.last_update));
    Edit4->setText(to_qt(fields.user));
    Edit5->setText(to_qt(fields.password));
    PageControl1->setTabVisible(3, feed_fields);
    keep_choice_->setCurrentIndex(static_cast<int>(fields.keep.choice));
    keep_number_->setText(to_qt(fields.keep.number));
    keep_number_->setEnabled(fields.keep.choice == items::retention_choice::days ||
                             fields.keep.choice == items::retention_choice::items);
}

void TFeedForm::take_fields(feed_form& fields) const {
    fields.title = from_qt(Edit1->text());
    fields.title_typed = title_typed_;
    fields.address = from_qt(Edit2->text());
    fields.description = from_qt(Edit3->text());
    fields.folder = from_qt(ComboBox1->currentText());
    fields.auto_update = CheckBox1->isChecked();
    fields.days = from_qt(ComboBox4->currentText());
    fields.hours = from_qt(ComboBox3->currentText());
    fields.minutes = from_qt(ComboBox2->currentText());
    fields.user = from_qt(Edit4->text());
    fields.password = from_qt(Edit5->text());
    fields.keep.choice = static_cast<items::retention_choice>(keep_choice_->currentIndex());
    fields.keep.number = from_qt(keep_number_->text());
}

// Stays open on an address that is none, saying why; a bare host is shown made whole.
void TFeedForm::accept_checked() {
    if (Edit2->isEnabled()) {
        std::string problem;
        auto address = feed_address_of(from_qt(Edit2->text()), &problem);
        if (address && address->empty()) {
            problem = from_qt(qt_text("feed", "Введите адрес канала."));
            address.reset();
        }
        if (!address) {
            QMessageBox::warning(this, qt_text("feed", "Ошибка"), to_qt(problem));
            PageControl1->setCurrentIndex(0);
            Edit2->setFocus();
            return;
        }
        const QSignalBlocker quiet(Edit2); // the title stays as typed
        Edit2->setText(to_qt(*address));
        if (look_up_) {
            look_up(*address);
            return;
        }
    }
    items::retention_fields keep{static_cast<items::retention_choice>(keep_choice_->currentIndex()),
                                 from_qt(keep_number_->text())};
    if (std::string problem; !items::retention_of_fields(keep, &problem)) {
        QMessageBox::warning(this, text("Ошибка"), to_qt(problem));
        PageControl1->setCurrentIndex(3);
        keep_number_->setFocus();
        return;
    }
    accept();
}

// The page of a site's address is fetched off the main thread; the dialog waits, greyed,
// and goes on when the answer comes back.
void TFeedForm::look_up(const std::string& address) {
    if (looking_up_)
        return;
    const QPointer<TFeedForm> form(this);
    const auto done = [form](const looked_up_feed& found) {
        if (form)
            form->looked_up(found);
    };
    if (!lookup_(address, done)) {
        accept(); // another lookup runs: the address is taken as typed
        return;
    }
    looking_up_ = true;
    caption_ = windowTitle();
    setWindowTitle(caption_ + qt_text("feed", " - поиск канала..."));
    PageControl1->setEnabled(false);
}

void TFeedForm::looked_up(const looked_up_feed& found) {
    looking_up_ = false;
    setWindowTitle(caption_);
    PageControl1->setEnabled(true);
    if (!isVisible())
        return; // cancelled meanwhile
    switch (found.outcome) {
    case looked_up_feed::kind::feed:
        accept();
        return;
    case looked_up_feed::kind::chosen:
        take_link(found.title, found.address);
        return;
    case looked_up_feed::kind::cancelled:
        return;
    case looked_up_feed::kind::none:
        QMessageBox::information(
            this, qt_text("feed", "Результат поиска"),
            qt_text("feed",
                    "По этому адресу нет ни канала, ни ссылок на каналы, и на обычных местах "
                    "сайта (/feed, /rss, /rss.xml, /atom.xml, /index.xml, /feed.xml) каналов "
                    "тоже нет."));
        Edit2->setFocus();
        return;
    case looked_up_feed::kind::failed:
        if (QMessageBox::question(
                this, qt_text("feed", "Результат поиска"),
                qt_text("feed", "Адрес не удалось загрузить: ") + to_qt(found.message) +
                    qt_text("feed", "\nДобавить канал с этим адресом всё равно?")) ==
            QMessageBox::Yes)
            accept();
        return;
    }
}

// The feed found in place of the page: its address, and its title unless one was typed.
void TFeedForm::take_link(const std::string& title, const std::string& address) {
    {
        const QSignalBlocker quiet(Edit2);
        Edit2->setText(to_qt(address));
    }
    if (!title_typed_ && !title.empty())
        Edit1->setText(to_qt(title));
    accept();
}

bool TFeedForm::run(feed_form& fields) {
    show_fields(fields);
    // Cancelling leaves the caller's fields exactly as they were passed in.
    if (exec() != QDialog::Accepted)
        return false;
    take_fields(fields);
    return true;
}

// Relies on show_fields() having set the enabled state first: an editable address gets the focus,
// otherwise the title does. If another tab is in front, the focus is left alone.
void TFeedForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (PageControl1->currentIndex() == 0)
        (Edit2->isEnabled() ? Edit2 : Edit1)->setFocus();
}

} // namespace orvik
