// The main window's widgets: the tree beside the tabs, the news list over the main view
// on the first tab, the navigation bar, the status bar.

#include "app/main_form.h"

#include "app/find_bar.h"
#include "platform/qt/feed_tree_binding.h"
#include "platform/qt/feed_tree_model.h"
#include "platform/qt/news_list_model.h"
#include "platform/qt/news_list_view.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_web_view.h"
#include "workspace/tree_looks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

// The resource's initialiser is declared in the global namespace.
static void init_tree_icons() {
    Q_INIT_RESOURCE(tree_icons);
}

namespace orvik {

using platform::qt::qt_text;

void TMainForm::build_window() {
    resize(1100, 720);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    TreeView1 = new QTreeView(Splitter1);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The width follows the rows in sight: measuring a thousand rows again at each turn of
    // a refresh took most of the window's time with a long list.
    TreeView1->header()->setResizeContentsPrecision(0);
    // Every row is one line: without this the view measures a row's height again at each
    // change of its caption, which a refresh makes for every feed and its folders.
    TreeView1->setUniformRowHeights(true);
    TreeView1->setMouseTracking(true);
    TreeView1->viewport()->installEventFilter(this);
    build_feed_tree_view();
    // The tabs over the find bar, which serves whichever tab is active.
    Pages = new QWidget(Splitter1);
    auto* pages_layout = new QVBoxLayout(Pages);
    pages_layout->setContentsMargins(0, 0, 0, 0);
    pages_layout->setSpacing(0);
    PageControl1 = new QTabWidget(Pages);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setDocumentMode(true);
    PageControl1->tabBar()->installEventFilter(this);
    pages_layout->addWidget(PageControl1, 1);

    Splitter2 = new QSplitter(Qt::Vertical);
    Splitter2->setChildrenCollapsible(false);
    build_news_list();
    CppWebBrowser1 = new platform::qt::qt_web_view(Splitter2);
    CppWebBrowser1->setObjectName("CppWebBrowser1");
    CppWebBrowser1->installEventFilter(this);
    CppWebBrowser1->leave_drops_to_window();
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    // Sizes are stored back at exit only when the user moved a splitter: a window
    // manager's layout alone must not rewrite the settings.
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { list_resized_ = true; });
    build_navigation_bar();
    PageControl1->addTab(make_tab_page(Splitter2), qt_text("window", "Просмотр"));
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { tree_resized_ = true; });

    for (auto*& panel : StatusPanels) {
        panel = new QLabel(this);
        panel->setTextFormat(Qt::PlainText);
        panel->setMinimumWidth(1);
        // Panel 2 takes the rest of the bar; a long text must not widen the window.
        statusBar()->addWidget(panel, panel == StatusPanels[2] ? 1 : 0);
    }
    StatusPanels[2]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->setSizeGripEnabled(true);
}

void TMainForm::find_in_page() {
    page_find_bar()->open();
}

// Few starts use it: made when first opened, it keeps the first sight of the window short.
find_bar* TMainForm::page_find_bar() {
    if (!FindBar) {
        FindBar = new find_bar(
            [this]() -> QWebEngineView* {
                return dynamic_cast<platform::qt::qt_web_view*>(tab_view(active_tab()));
            },
            Pages);
        Pages->layout()->addWidget(FindBar);
    }
    return FindBar;
}

void TMainForm::build_feed_tree_view() {
    init_tree_icons();
    tree_model_ = new platform::qt::feed_tree_model(feed_tree());
    tree_model_->set_look(orvik::tree_node_look);
    tree_model_->set_tip(orvik::tree_node_tip);
    tree_model_->set_icons(platform::qt::load_tree_icons(":/icons/"));
    TreeView1->setModel(tree_model_);
    // Open state lives in the tree; the view follows it and reports the user's clicks.
    connect(tree_model_, &platform::qt::feed_tree_model::expanded_changed, TreeView1,
            [this](const QModelIndex& index, bool expanded) {
                TreeView1->setExpanded(index, expanded);
            });
    connect(TreeView1, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (auto* node = tree_model_->node_at(index))
            orvik::open_tree_node(*node, true);
    });
    connect(TreeView1, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (auto* node = tree_model_->node_at(index))
            orvik::open_tree_node(*node, false);
    });
    // The selection lives in the tree as well: the user's choice (several nodes with Ctrl
    // and Shift) goes in, the program's choice (next feed, a "feed://" link) comes out.
    new platform::qt::feed_tree_binding(*tree_model_, *TreeView1,
                                        QAbstractItemView::ExtendedSelection);
}

void TMainForm::build_news_list() {
    ListView1 = new QTreeView(Splitter2);
    ListView1->setObjectName("ListView1");
    ListView1->setMouseTracking(true);
    list_model_ = std::make_unique<platform::qt::news_list_model>(news_list());
    list_model_->set_icons(platform::qt::load_list_icons(":/icons/"));
    list_binding_ = std::make_unique<platform::qt::news_list_binding>(*list_model_, *ListView1);
}

void TMainForm::build_navigation_bar() {
    CoolBar2 = new QWidget;
    CoolBar2->setObjectName("CoolBar2");
    auto* layout = new QHBoxLayout(CoolBar2);
    layout->setContentsMargins(2, 0, 2, 0);
    auto* buttons = new QToolBar(CoolBar2);
    buttons->setObjectName("ToolBar2");
    buttons->setIconSize(QSize(16, 16));
    layout->addWidget(buttons);
    layout->addWidget(new QLabel(qt_text("window", "Адрес:"), CoolBar2));
    Edit1 = new QLineEdit(CoolBar2);
    Edit1->setObjectName("Edit1");
    Edit1->installEventFilter(this);
    layout->addWidget(Edit1, 1);
}

QWidget* TMainForm::make_tab_page(QWidget* content) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content, 1);
    return page;
}

// The one navigation bar sits at the top of the active tab.
void TMainForm::place_navigation_bar() {
    QWidget* page = PageControl1->currentWidget();
    if (!page || CoolBar2->parentWidget() == page)
        return;
    const bool visible = CoolBar2->parentWidget() && !CoolBar2->isHidden();
    static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, CoolBar2);
    CoolBar2->setVisible(visible);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Panels 0 and 1 take 45 % and 35 % of the status bar and panel 2 the rest, but a panel
// whose text needs more takes it from what the others leave unused: first panel 2 (why a
// feed failed), then panel 1 (the sync's outcome), then panel 0 (the address under the
// pointer).
void TMainForm::FormResize() {
    if (!StatusPanels[0])
        return;
    // The bar's own margins, spacing and size grip, as its last layout left them.
    if (StatusPanels[2]->isVisible()) {
        int used = 0;
        for (const QLabel* panel : StatusPanels)
            used += panel->width();
        status_overhead_ = std::max(0, statusBar()->width() - used);
    }
    const int bar = std::max(0, statusBar()->width() - status_overhead_);
    const double shares[3] = {0.45, 0.35, 0.20};
    int share[3], width[3], need[3];
    int spare = 0;
    for (int i = 0; i < 3; ++i) {
        share[i] = width[i] = static_cast<int>(bar * shares[i]);
        const QLabel& panel = *StatusPanels[i];
        // Measured once a text: a refresh changes the panels for every feed.
        status_width& measured = status_widths_[i];
        if (measured.text != panel.text() || measured.font != panel.font()) {
            measured.text = panel.text();
            measured.font = panel.font();
            measured.width =
                panel.text().isEmpty() ? 0 : panel.fontMetrics().horizontalAdvance(panel.text());
        }
        need[i] = measured.width == 0
                      ? 0
                      : measured.width + 2 * (panel.margin() + panel.frameWidth()) + 4;
        spare += std::max(0, share[i] - need[i]);
    }
    int given = 0;
    for (const int i : {2, 1, 0}) {
        const int more = std::min(std::max(0, need[i] - share[i]), spare - given);
        width[i] += more;
        given += more;
    }
    // What was given comes from the panels with room to spare, each by its part of it.
    for (int i = 0; i < 3 && given > 0; ++i) {
        const int room = std::max(0, share[i] - need[i]);
        width[i] -= static_cast<int>((static_cast<long long>(given) * room + spare - 1) /
                                     std::max(1, spare));
    }
    StatusPanels[0]->setFixedWidth(std::max(1, width[0]));
    StatusPanels[1]->setFixedWidth(std::max(1, width[1]));
}

} // namespace orvik
