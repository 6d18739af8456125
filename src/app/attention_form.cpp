#include "app/attention_form.h"

#include "platform/qt/qt_text.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvik {

using platform::qt::qt_text;
using platform::qt::to_qt;

TAttentionForm::TAttentionForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AttentionForm");
    setWindowTitle(qt_text("attention", "Каналы, требующие внимания"));
    ListView1 = new QTreeWidget;
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({qt_text("attention", "Канал"), qt_text("attention", "Причина"),
                                qt_text("attention", "Последняя удачная загрузка")});
    ListView1->header()->resizeSection(0, 180);
    ListView1->header()->resizeSection(1, 360);

    auto* buttons = new QDialogButtonBox;
    DeleteButton =
        buttons->addButton(qt_text("attention", "Удалить"), QDialogButtonBox::ActionRole);
    AskAgainButton =
        buttons->addButton(qt_text("attention", "Запросить снова"), QDialogButtonBox::ActionRole);
    PropertiesButton =
        buttons->addButton(qt_text("attention", "Свойства"), QDialogButtonBox::ActionRole);
    buttons->addButton(qt_text("attention", "Закрыть"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto act = [this](auto action) {
        return [this, action] {
            const auto nodes = chosen();
            if (nodes.empty())
                return;
            action(nodes);
            list_rows();
        };
    };
    connect(DeleteButton, &QPushButton::clicked, this,
            act([this](const auto& nodes) { actions_.remove(nodes); }));
    connect(AskAgainButton, &QPushButton::clicked, this,
            act([this](const auto& nodes) { actions_.ask_again(nodes); }));
    connect(PropertiesButton, &QPushButton::clicked, this,
            act([this](const auto& nodes) { actions_.open_properties(*nodes.front()); }));
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { enable_buttons(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (const auto nodes = chosen(); !nodes.empty()) {
            actions_.open_properties(*nodes.front());
            list_rows();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1);
    layout->addWidget(buttons);
    resize(760, 300);
}

void TAttentionForm::show(const std::function<std::vector<attention_row>()>& rows,
                          const attention_actions& actions) {
    rows_ = rows;
    actions_ = actions;
    list_rows();
    exec();
    rows_ = nullptr;
    shown_.clear();
    ListView1->clear();
}

void TAttentionForm::list_rows() {
    shown_ = rows_ ? rows_() : std::vector<attention_row>();
    ListView1->clear();
    for (const attention_row& row : shown_)
        ListView1->addTopLevelItem(
            new QTreeWidgetItem({to_qt(row.title), to_qt(row.reason),
                                 row.last_success.empty() ? qt_text("attention", "не было")
                                                          : to_qt(row.last_success)}));
    enable_buttons();
}

std::vector<platform::tree_node*> TAttentionForm::chosen() const {
    std::vector<platform::tree_node*> nodes;
    for (int row = 0; row < ListView1->topLevelItemCount(); ++row)
        if (ListView1->topLevelItem(row)->isSelected() && static_cast<size_t>(row) < shown_.size())
            nodes.push_back(shown_[static_cast<size_t>(row)].node);
    return nodes;
}

void TAttentionForm::enable_buttons() {
    const bool any = !chosen().empty();
    DeleteButton->setEnabled(any);
    AskAgainButton->setEnabled(any);
    PropertiesButton->setEnabled(ListView1->selectedItems().size() == 1);
}

} // namespace orvik
