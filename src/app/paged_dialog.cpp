/*
 * Stacks the given tab pages over a button row in the dialog's layout and wires the buttons.
 */
#include "app/paged_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvik {

void lay_out_paged_dialog(QDialog& dialog, QTabWidget* pages, std::function<void()> ok) {
    auto* buttons = new QDialogButtonBox;
    buttons->addButton("Ok", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QString::fromUtf8("Отмена"), QDialogButtonBox::RejectRole);
    // Nothing here accepts the dialog: after "Ok" it stays open unless `ok` itself closes it.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, std::move(ok));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(pages);
    layout->addWidget(buttons);
}

} // namespace orvik
