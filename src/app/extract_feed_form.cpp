#include "app/extract_feed_form.h"

#include "platform/qt/qt_text.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvik {

using platform::qt::qt_text;

TExtractFeedForm::TExtractFeedForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ExtractFeedForm");
    setWindowTitle(qt_text("extract_feed", "Извлечение ссылок"));
    ListView1 = new QTreeWidget;
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({qt_text("extract_feed", "Название"), "URL"});
    ListView1->header()->resizeSection(0, 250);
    ListView1->header()->resizeSection(1, 167);

    auto* buttons = new QDialogButtonBox;
    OkButton = buttons->addButton("Ok", QDialogButtonBox::AcceptRole);
    OkButton->setDefault(true);
    buttons->addButton(qt_text("extract_feed", "Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { OkButton->setEnabled(chosen_row().has_value()); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (chosen_row())
            accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(qt_text("extract_feed", "Извлечение ссылок из HTML")));
    layout->addWidget(ListView1);
    layout->addWidget(buttons);
    resize(460, 280);
}

void TExtractFeedForm::show_links(const std::vector<feed_link>& links) {
    ListView1->clear();
    for (const feed_link& link : links)
        ListView1->addTopLevelItem(new QTreeWidgetItem(
            {platform::qt::to_qt(link.title), platform::qt::to_qt(link.address)}));
    // A new button starts enabled, and filling the list selects nothing and so signals no
    // selection change; without this line "Ok" could be pressed with no row chosen.
    OkButton->setEnabled(false);
}

std::optional<size_t> TExtractFeedForm::chosen_row() const {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // Rows are top-level items added in vector order, so picking the second of three links gives
    // 1.
    return static_cast<size_t>(ListView1->indexOfTopLevelItem(selected.front()));
}

std::optional<size_t> TExtractFeedForm::choose(const std::vector<feed_link>& links) {
    show_links(links);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return chosen_row();
}

} // namespace orvik
