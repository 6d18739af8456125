#include "app/search_form.h"

#include "platform/qt/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace orvik {

using platform::qt::qt_text;
using platform::qt::text;

TSearchForm::TSearchForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("SearchForm");
    setWindowTitle(qt_text("search", "Поиск"));
    setFont(QFont("Tahoma"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    // The list is this run's history; a query is added by "Найти", not by Enter.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(280);
    CheckBox1 = new QCheckBox(qt_text("search", "Учитывать регистр символов"));
    // Off at first: right after a start nothing is new, and a search finding nothing in
    // what the user reads confuses more than one that finds too much.
    CheckBox2 = new QCheckBox(qt_text("search", "Искать только в новом"));
    CheckBox3 = new QCheckBox(qt_text("search", "Искать только в выделенных каналах"));
    PageSizeEdit = new QSpinBox;
    PageSizeEdit->setObjectName("PageSizeEdit");
    PageSizeEdit->setRange(1, 100000);
    PageSizeEdit->setSingleStep(100);
    PageSizeEdit->setValue(static_cast<int>(default_search_page_size));
    Button1 = new QPushButton(qt_text("search", "Найти"));
    Button1->setDefault(true);
    Button2 = new QPushButton(qt_text("search", "Отмена"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    SaveButton = new QPushButton(qt_text("search", "Сохранить как папку..."));
    SaveButton->setObjectName("SaveSearchButton");
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        save_wanted_ = true;
        accept();
    });

    auto* label = new QLabel(qt_text("search", "Найти:"));
    label->setBuddy(ComboBox1);
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(ComboBox1, 0, 1);
    layout->addWidget(CheckBox1, 1, 1);
    layout->addWidget(CheckBox2, 2, 1);
    layout->addWidget(CheckBox3, 3, 1);
    auto* page_label = new QLabel(qt_text("search", "Совпадений на странице:"));
    page_label->setBuddy(PageSizeEdit);
    auto* page_row = new QHBoxLayout;
    page_row->addWidget(page_label);
    page_row->addWidget(PageSizeEdit);
    page_row->addStretch();
    layout->addLayout(page_row, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveButton);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons, 5, 0, 1, 2);
}

void TSearchForm::Button1Click() {
    // Comes before accept() so that the history has the query when exec() returns. Adding it
    // leaves the typed text current, and query() still reads that.
    ComboBox1->addItem(ComboBox1->currentText());
    accept();
}

search_query TSearchForm::query() const {
    search_query query;
    query.text = platform::qt::from_qt(ComboBox1->currentText());
    query.match_case = CheckBox1->isChecked();
    query.new_only = CheckBox2->isChecked();
    query.selected_only = CheckBox3->isChecked();
    query.page_size = static_cast<std::size_t>(PageSizeEdit->value());
    return query;
}

std::optional<search_query> TSearchForm::ask(std::optional<bool> selection_wanted) {
    if (selection_wanted)
        CheckBox3->setChecked(*selection_wanted);
    ComboBox1->setFocus();
    save_wanted_ = false;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    search_query asked = query();
    asked.save_as_folder = save_wanted_;
    return asked;
}

} // namespace orvik
