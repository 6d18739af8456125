#include "app/links_form.h"

#include "links/saved_links.h"
#include "platform/qt/feed_tree_model.h"
#include "platform/qt/qt_color.h"
#include "platform/qt/qt_text.h"
#include "workspace/tree_looks.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

namespace orvik {

using platform::qt::qt_text;
using platform::qt::text;

TLinksForm::TLinksForm(saved_links& links, platform::tree_view& tree,
                       std::function<QAction*(const char*)> action)
    : QMainWindow(nullptr), links_(links), tree_(tree) {
    setObjectName("LinksForm");
    setWindowTitle(qt_text("links", "Избранное"));
    resize(544, 375);

    model_ = new platform::qt::feed_tree_model(tree_, this);
    model_->set_look(tree_node_look);
    model_->set_icons(platform::qt::load_tree_icons(":/icons/"));
    TreeView1 = new QTreeView(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setModel(model_);
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setItemsExpandable(false);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setAlternatingRowColors(true);
    TreeView1->setMouseTracking(true);
    TreeView1->setAcceptDrops(true);
    TreeView1->viewport()->setAcceptDrops(true);
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->installEventFilter(this);
    setCentralWidget(TreeView1);
    statusBar()->setObjectName("StatusBar1");

    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (auto* node = model_->node_at(current); node && node != tree_.selected())
                    tree_.select(node);
            });
    connect(model_, &platform::qt::feed_tree_model::tree_selection_changed, this, [this] {
        const QModelIndex index = model_->index_of(tree_.selected());
        if (index.isValid() && TreeView1->currentIndex() != index)
            TreeView1->setCurrentIndex(index);
    });
    connect(TreeView1, &QTreeView::doubleClicked, this, [this] { links_.open_selected(); });
    connect(TreeView1, &QTreeView::entered, this,
            [this](const QModelIndex& index) { show_address_of(index); });
    build_menus(action);
}

// The child widgets are deleted by the base class, after this class's own members are gone.
// Removing the filters first means no event reaches eventFilter() during that teardown.
TLinksForm::~TLinksForm() {
    TreeView1->viewport()->removeEventFilter(this);
    TreeView1->removeEventFilter(this);
}

QAction* TLinksForm::local_action(const char* caption, std::function<void()> run,
                                  const QKeySequence& keys) {
    auto* made = new QAction(qt_text("links", caption), this);
    if (!keys.isEmpty())
        made->setShortcut(keys);
    connect(made, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return made;
}

void TLinksForm::build_menus(const std::function<QAction*(const char*)>& action) {
    QAction* open = action("OpenSavedLinkAction");
    QAction* open_all = action("OpenAllSavedLinksAction");
    QAction* clear = action("ClearSavedLinksAction");
    QAction* download = action("DownloadSavedLinkAction");
    QAction* download_all = action("DownloadAllSavedLinksAction");
    QAction* show_file = action("ShowSavedFileAction");
    QAction* show_all = action("ShowAllSavedFilesActionExecute");
    QAction* remove = local_action(QT_TRANSLATE_NOOP("links", "Удалить ссылку"),
                                   [this] { links_.delete_selected(); });
    remove->setObjectName("ToolButton5");
    QAction* paste = local_action(QT_TRANSLATE_NOOP("links", "Вставить ссылку из буфера обмена"),
                                  [this] { links_.paste(); });
    paste->setObjectName("N22");

    ToolBar1 = addToolBar(qt_text("links", "Панель инструментов"));
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->addActions({open, open_all});
    ToolBar1->addSeparator();
    ToolBar1->addActions({remove, clear});

    QMenu* file = menuBar()->addMenu(qt_text("links", "&Файл"));
    file->addAction(local_action(QT_TRANSLATE_NOOP("links", "Открыть..."),
                                 [this] { links_.open_with_dialog(); }));
    // Ctrl+S here saves what this window shows.
    QAction* save = local_action(
        QT_TRANSLATE_NOOP("links", "Сохранить"), [this] { links_.save(); }, QKeySequence("Ctrl+S"));
    save->setObjectName("SaveLinksAction");
    file->addAction(save);
    file->addAction(action("ExportSavedLinksAction"));
    file->addSeparator();
    file->addAction(local_action(QT_TRANSLATE_NOOP("links", "&Закрыть"), [this] { close(); }));
    QMenu* links = menuBar()->addMenu(qt_text("links", "&Ссылки"));
    links->addActions({open, open_all, paste, download_all, show_all});

    tree_menu_ = new QMenu(this);
    tree_menu_->addActions({open, open_all});
    tree_menu_->addAction(
        local_action(QT_TRANSLATE_NOOP("links", "Удалить"), [this] { links_.delete_selected(); }));
    tree_menu_->addAction(local_action(QT_TRANSLATE_NOOP("links", "Копировать ссылку"),
                                       [this] { links_.copy_selected(); }));
    tree_menu_->addAction(local_action(QT_TRANSLATE_NOOP("links", "Копировать все ссылки"),
                                       [this] { links_.copy_all(); }));
    tree_menu_->addActions({download, download_all, show_file, show_all});
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The right button picks the link the menu is about.
        if (auto* node = model_->node_at(TreeView1->indexAt(at)))
            tree_.select(node);
        tree_menu_->popup(TreeView1->viewport()->mapToGlobal(at));
    });
}

void TLinksForm::show_links(const QFont& tree_font, bool tool_bar_captions, const QRect& owner) {
    links_.attach();
    TreeView1->setFont(tree_font);
    ToolBar1->setToolButtonStyle(tool_bar_captions ? Qt::ToolButtonTextBesideIcon
                                                   : Qt::ToolButtonIconOnly);
    const bool first = !placed_;
    placed_ = true;
    show();
    if (first)
        place_over(owner);
    raise();
    activateWindow();
}

// Left to itself, the desktop may put the window where part of it is off the screen (the
// scale sizes it only as it shows).
void TLinksForm::place_over(const QRect& owner) {
    const QScreen* screen = owner.isValid() ? QGuiApplication::screenAt(owner.center()) : nullptr;
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(size().boundedTo(area.size() - frame));
    QRect outer(QPoint(), size() + frame);
    outer.moveCenter(owner.isValid() ? owner.center() : area.center());
    outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() - outer.width() + 1));
    outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() - outer.height() + 1));
    move(outer.topLeft());
}

void TLinksForm::set_colors(std::int32_t light, std::int32_t dark, std::int32_t font) {
    QPalette colors = TreeView1->palette();
    // With alternating rows Qt paints the first, third and later odd rows in Base and those
    // between in AlternateBase, so the list starts with the dark colour.
    colors.setColor(QPalette::Base, platform::qt::from_window_color(dark));
    colors.setColor(QPalette::AlternateBase, platform::qt::from_window_color(light));
    // Only the font colour treats 0 as unset; it then falls back to the window's palette, not the
    // tree's, which may still hold a colour from an earlier call.
    colors.setColor(QPalette::Text, font != 0 ? platform::qt::from_window_color(font)
                                              : palette().color(QPalette::Text));
    TreeView1->setPalette(colors);
}

void TLinksForm::show_address_of(const QModelIndex& index) {
    const std::string address = saved_links::stored_address(model_->node_at(index));
    // A row without an address clears the bar, so the address of the row visited before does not
    // linger.
    if (address.empty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(platform::qt::to_qt(address));
}

bool TLinksForm::eventFilter(QObject* watched, QEvent* event) {
    // Keys are handled here only when the tree itself receives them. Returning true stops the
    // event, so the view does not also act on it; other keys go on to the view.
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert:
            links_.paste();
            return true;
        case Qt::Key_Delete:
            links_.delete_selected();
            return true;
        case Qt::Key_F5:
            links_.download_selected();
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    // From here on the events belong to the viewport; the tree's remaining ones take the default
    // path.
    if (watched != TreeView1->viewport())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::MiddleButton) {
            // download_selected() works on the selection, so the node under the pointer must be
            // selected first. Over an empty area nothing is downloaded, but the press is still
            // consumed.
            if (auto* node = model_->node_at(TreeView1->indexAt(press->position().toPoint()))) {
                tree_.select(node);
                links_.download_selected();
            }
            return true;
        }
        break;
    }
    case QEvent::Leave:
        statusBar()->clearMessage();
        break;
    case QEvent::MouseMove:
        // The `entered` signal comes for rows only, so moving onto the blank area is noticed here.
        // The event is passed on, as the view needs it for its own tracking.
        if (!TreeView1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid())
            statusBar()->clearMessage();
        break;
    case QEvent::DragEnter:
    // Both drag events derive from QDropEvent, which makes the shared cast valid. They are
    // accepted and consumed here, so the view's own drag handling does not get to refuse them.
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasText() || drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        // Addresses take precedence over text, and just the first is used: a drop carrying two
        // adds one link. Plain text is handed to add_link() as it stands.
        const QString dropped = data->hasUrls() && !data->urls().isEmpty()
                                    ? data->urls().first().toString()
                                    : data->text();
        links_.add_link(platform::qt::from_qt(dropped));
        drop->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Covers Escape when the key press reaches the window rather than the tree, whose own Escape is
// consumed by the event filter.
void TLinksForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QMainWindow::keyPressEvent(event);
}

} // namespace orvik
