#include "app/import_feed_form.h"

#include "platform/qt/feed_tree_model.h"
#include "platform/qt/qt_text.h"
#include "workspace/tree_looks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvik {

using platform::qt::from_qt;
using platform::qt::qt_text;

namespace {

QPushButton* button(const char* caption, const char* hint) {
    auto* made = new QPushButton(platform::qt::qt_text("import_feed", caption));
    made->setToolTip(platform::qt::qt_text("import_feed", hint));
    made->setAutoDefault(false);
    return made;
}

} // namespace

TImportFeedForm::TImportFeedForm(platform::desktop& desktop, std::function<void()> insert_one,
                                 std::function<void()> insert_all, QWidget* parent)
    : QDialog(parent), desktop_(desktop) {
    setObjectName("ImportFeedForm");
    setWindowTitle(qt_text("import_feed", "Импорт каналов из файла OPML"));
    model_ = std::make_unique<platform::qt::feed_tree_model>(import_.tree());
    model_->set_look(tree_node_look);
    model_->set_icons(platform::qt::load_tree_icons(":/icons/"));
    TreeView1 = new QTreeView;
    TreeView1->setHeaderHidden(true);
    TreeView1->setModel(model_.get());
    TreeView1->setDragEnabled(true);
    TreeView1->setDragDropMode(QAbstractItemView::DragOnly);
    StatusBar1 = new QLabel;
    Button3 = button(QT_TRANSLATE_NOOP("import_feed", "Открыть"),
                     QT_TRANSLATE_NOOP("import_feed", "Открыть файл OPML"));
    Button1 = button(QT_TRANSLATE_NOOP("import_feed", "Вставить"),
                     QT_TRANSLATE_NOOP("import_feed", "Вставить выбранный канал в список каналов"));
    Button4 = button(QT_TRANSLATE_NOOP("import_feed", "Все"),
                     QT_TRANSLATE_NOOP("import_feed", "Вставить все каналы в список каналов"));
    Button2 = button(QT_TRANSLATE_NOOP("import_feed", "Отмена"),
                     QT_TRANSLATE_NOOP("import_feed", "Закрыть окно"));

    connect(model_.get(), &platform::qt::feed_tree_model::expanded_changed, TreeView1,
            [this](const QModelIndex& index, bool expanded) {
                TreeView1->setExpanded(index, expanded);
            });
    for (const bool expanded : {true, false})
        connect(TreeView1, expanded ? &QTreeView::expanded : &QTreeView::collapsed, this,
                [this, expanded](const QModelIndex& index) {
                    if (auto* node = model_->node_at(index))
                        open_tree_node(*node, expanded);
                });
    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                platform::tree_node* node = model_->node_at(current);
                import_.tree().select(node);
                StatusBar1->setText(node ? platform::qt::to_qt(tree_node_description(*node))
                                         : QString());
            });
    connect(TreeView1, &QTreeView::doubleClicked, this, insert_one);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, insert_one);
    connect(Button4, &QPushButton::clicked, this, insert_all);
    connect(Button2, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* each : {Button3, Button1, Button4, Button2})
        buttons->addWidget(each);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TreeView1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(420, 480);
}

TImportFeedForm::~TImportFeedForm() {
    // model_ is a member and is destroyed before the base class deletes the child widgets.
    // Detaching it here keeps the view from holding a model that goes away first.
    TreeView1->setModel(nullptr);
}

// Font and palette are copied at the time of the call, so a later change in the main tree shows
// here only after another call. Raising matters when the dialog is already open behind another
// window.
void TImportFeedForm::show_like(const QTreeView& main_tree) {
    TreeView1->setFont(main_tree.font());
    TreeView1->setPalette(main_tree.palette());
    show();
    raise();
}

void TImportFeedForm::Button3Click() {
    const auto path =
        desktop_.open_file_dialog(from_qt(qt_text("import_feed", "Открыть файл OPML")),
                                  {{"*.opml", "*.opml"}, {"*.xml", "*.xml"}, {"*.*", "*"}}, "");
    if (path)
        open_file(*path);
}

} // namespace orvik
