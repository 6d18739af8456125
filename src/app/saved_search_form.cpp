#include "app/saved_search_form.h"

#include "platform/qt/qt_text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace orvik {

using platform::qt::qt_text;

TSavedSearchForm::TSavedSearchForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("SavedSearchForm");
    setWindowTitle(qt_text("search", "Папка поиска"));
    NameEdit = new QLineEdit;
    NameEdit->setObjectName("NameEdit");
    NameEdit->setMinimumWidth(280);
    QueryEdit = new QLineEdit;
    QueryEdit->setObjectName("QueryEdit");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(NameEdit, &QLineEdit::textChanged, this,
            [this](const QString& name) { OkButton->setEnabled(!name.trimmed().isEmpty()); });
    auto* layout = new QFormLayout(this);
    layout->addRow(qt_text("search", "Название:"), NameEdit);
    layout->addRow(qt_text("search", "Найти:"), QueryEdit);
    layout->addRow(buttons);
}

std::optional<saved_search_fields> TSavedSearchForm::ask(const saved_search_fields& fields) {
    NameEdit->setText(platform::qt::to_qt(fields.name));
    QueryEdit->setText(platform::qt::to_qt(fields.query));
    OkButton->setEnabled(!NameEdit->text().trimmed().isEmpty());
    NameEdit->setFocus();
    NameEdit->selectAll();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return saved_search_fields{platform::qt::from_qt(NameEdit->text().trimmed()),
                               platform::qt::from_qt(QueryEdit->text())};
}

} // namespace orvik
